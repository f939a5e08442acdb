// The project library at start-up: held by another connection, a window says so at once and
// the library is taken once the hold goes; empty, damaged or in a read-only folder, it is
// refused in words (no codes, no paths) and left exactly as it was.

#include "EventLoopWait.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "Persistence/HeldByAnotherProgram.h"
#include "Persistence/Repository/ProjectLibraryLoadError.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Shell/LibraryWaitWindow.h"
#include "TestSupport/ReadOnlyFolder.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace zavovoz::testing {
namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window's words for a library that cannot be opened; the error kept for the log names
// the file.
QString refusalOf(const QString& library)
{
    try {
        ProjectRepository repository(ProjectRepository::Location::libraryFile, library);
        ADD_FAILURE() << "the library opened";
    } catch (const ProjectLibraryLoadError& error) {
        EXPECT_TRUE(error.description().contains(library));
        return LibraryWaitWindow::failureMessage(error);
    }
    return QString();
}

TEST(LibraryWaitWindow, AHeldLibraryIsWaitedForWithAWordOnScreenAndTakenOnceTheHoldGoes)
{
    TemporaryFolder folder;
    const QString library = folder.filePath(QStringLiteral("Library/library.db"));
    std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, library).reset();
    auto holder = std::make_unique<HeldByAnotherProgram>(library);
    ASSERT_TRUE(holder->holds());

    ASSERT_TRUE(LibraryWaitWindow::isLibraryHeld(library));
    LibraryWaitWindow window(library);
    QSignalSpy free(&window, &LibraryWaitWindow::libraryFree);
    QSignalSpy quit(&window, &LibraryWaitWindow::quitRequested);
    window.show();
    EXPECT_EQ(window.findChild<SheetLabel*>(QStringLiteral("library-wait-title"))->text(),
        QStringLiteral("Waiting for the project library"));
    EXPECT_EQ(window.findChild<SheetLabel*>(QStringLiteral("library-wait-message"))->text(),
        QStringLiteral("Another program is using the Zavovoz project library. Zavovoz starts as soon as that "
                       "program lets go of it."));
    // Still held: the window keeps asking.
    runEventLoop(600);
    EXPECT_EQ(free.count(), 0);

    holder->release();
    ASSERT_TRUE(waitUntil([&] { return free.count() == 1; }, 5000));
    EXPECT_NO_THROW(ProjectRepository(ProjectRepository::Location::libraryFile, library));

    // The person may quit instead of waiting.
    QTest::mouseClick(window.findChild<SheetButton*>(QStringLiteral("library-wait-quit")), Qt::LeftButton);
    EXPECT_EQ(quit.count(), 1);
}

TEST(LibraryWaitWindow, AnEmptyOrDamagedLibraryIsRefusedInWordsAndLeftAsItWas)
{
    for (const QByteArray& held : { QByteArray(), QByteArray("SQLite? no: a note someone saved here\n") }) {
        SCOPED_TRACE(held.toStdString());
        TemporaryFolder folder;
        const QString library = folder.filePath(QStringLiteral("Library/library.db"));
        std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, library).reset();
        {
            QFile file(library);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(held);
        }
        EXPECT_EQ(
            refusalOf(library), QStringLiteral("The Zavovoz project library is damaged, so Zavovoz could not start."));
        EXPECT_EQ(contents(library), held);
    }
}

TEST(LibraryWaitWindow, ALibraryInAFolderThisProgramMayNotWriteIsRefusedAsNotPermitted)
{
    TemporaryFolder folder;
    const QString library = folder.filePath(QStringLiteral("Library/library.db"));
    std::make_unique<ProjectRepository>(ProjectRepository::Location::libraryFile, library).reset();
    const QByteArray before = contents(library);
    const ReadOnlyFolder readOnly(folder.filePath(QStringLiteral("Library")));
    if (!readOnly.isReadOnly())
        GTEST_SKIP() << "no read-only file system can be mounted here";
    EXPECT_EQ(refusalOf(library),
        QStringLiteral("Zavovoz is not permitted to open its project library, so it could not start."));
    EXPECT_EQ(contents(library), before);
}

// PNG grabs for a person to look at, light and dark, at the default and minimum size; only
// when ZAVOVOZ_GRAB_DIR names a folder.
TEST(LibraryWaitWindow, Grabs)
{
    const QString grabs = qEnvironmentVariable("ZAVOVOZ_GRAB_DIR");
    if (grabs.isEmpty())
        GTEST_SKIP() << "ZAVOVOZ_GRAB_DIR is not set";
    QDir().mkpath(grabs);
    TemporaryFolder folder;
    LibraryWaitWindow window(folder.filePath(QStringLiteral("Library/library.db")));
    const QList<QSize> sizes = { window.size(), window.minimumSize() };
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const QSize& size : sizes) {
            window.resize(size);
            window.show();
            runEventLoop(60);
            EXPECT_TRUE(window.grab().save(QStringLiteral("%1/library-wait-%2-%3x%4.png")
                                               .arg(grabs, mode == AppearanceMode::dark ? "dark" : "light")
                                               .arg(size.width())
                                               .arg(size.height())));
        }
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

} // namespace
} // namespace zavovoz::testing
