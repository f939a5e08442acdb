// Saves PNG grabs of the start screen and its sheets for a person to look at, light and dark,
// at the window's default and minimum size. Runs only when ZAVOVOZ_GRAB_DIR names a folder.

#include "EmptyStateFixture.h"

#include "Persistence/LockHolder.h"

#include "DesignSystem/Appearance.h"
#include "ImportExport/GoogleSheets/GoogleSheetsImportError.h"
#include "StartScreen/GoogleSheetsImportSheet.h"
#include "StartScreen/ImportOptionsSheet.h"
#include "StartScreen/TemplatesSheet.h"
#include "Store/Models/ProjectLibraryModel.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>

namespace zavovoz::testing {
namespace {

class StartScreenGrabs : public EmptyStateFixture {
protected:
    void SetUp() override
    {
        m_folder = qEnvironmentVariable("ZAVOVOZ_GRAB_DIR");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "ZAVOVOZ_GRAB_DIR is not set";
        QDir().mkpath(m_folder);
        EmptyStateFixture::SetUp();
    }
    void TearDown() override
    {
        if (!m_folder.isEmpty())
            EmptyStateFixture::TearDown();
        Appearance::instance().setMode(AppearanceMode::light);
    }
    // Every appearance and window size: `prepare` builds the screen, `target` says what to grab.
    void grabAll(const QString& name, const std::function<QWidget*()>& target)
    {
        for (AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                showView(size);
                QWidget* widget = target();
                ASSERT_NE(widget, nullptr);
                // Past the quick fades (the drop outline's) as well as the first layout.
                runEventLoop(200);
                const QString file
                    = QStringLiteral("%1/%2-%3-%4x%5.png")
                          .arg(m_folder, name,
                              mode == AppearanceMode::dark ? QStringLiteral("dark") : QStringLiteral("light"))
                          .arg(size.width())
                          .arg(size.height());
                EXPECT_TRUE(widget->grab().save(file));
                view.reset();
            }
        }
    }

    QString m_folder;
};

TEST_F(StartScreenGrabs, Screens)
{
    signedOutAndLoaded();
    grabAll(QStringLiteral("empty"), [&] { return view.get(); });
    grabAll(QStringLiteral("templates"), [&] {
        view->presentTemplates();
        return static_cast<QWidget*>(view->templatesSheet());
    });
    grabAll(QStringLiteral("import-options"), [&] {
        view->presentImportOptions();
        return static_cast<QWidget*>(view->importOptionsSheet());
    });
    grabAll(QStringLiteral("google-sheets"), [&] {
        view->presentGoogleSheetsImport();
        return static_cast<QWidget*>(view->googleSheetsImportSheet());
    });
    grabAll(QStringLiteral("google-sheets-error"), [&] {
        EmptyStateActions actions = storeActions();
        actions.googleSheetsImportAction = [](const QString&, EmptyStateActions::Completion done) {
            done(std::make_exception_ptr(GoogleSheetsImportError::requestFailed(
                QStringLiteral("A Google Sheets import is already running. Wait for it to finish."))));
        };
        view->setActions(actions);
        view->presentGoogleSheetsImport();
        view->googleSheetsImportSheet()->urlField()->setText(
            QStringLiteral("https://docs.google.com/spreadsheets/d/1Bxi"));
        view->googleSheetsImportSheet()->submit();
        return static_cast<QWidget*>(view->googleSheetsImportSheet());
    });
    grabAll(QStringLiteral("google-sheets-video-importing"), [&] {
        auto* sheet = new GoogleSheetsImportSheet([](const QString&, EmptyStateActions::Completion) {},
            QUrl(QStringLiteral("https://example.com/share-video")), {}, view.get());
        sheet->urlField()->setText(QStringLiteral("https://docs.google.com/spreadsheets/d/1Bxi"));
        sheet->present();
        runEventLoop(30);
        sheet->grab().save(m_folder + QStringLiteral("/google-sheets-video-form.png"));
        sheet->submit();
        return static_cast<QWidget*>(sheet);
    });
    identity.setHasLoadedInitialCloudData(false);
    grabAll(QStringLiteral("loading"), [&] { return view.get(); });
    identity.setHasLoadedInitialCloudData(true);
    addProjects({ "Sales CRM", "Budget 2027", "Hiring plan", "Product roadmap", "Inventory", "Events", "Content" });
    grabAll(QStringLiteral("projects"), [&] { return view.get(); });
    teamMember();
    grabAll(QStringLiteral("projects-signed-in"), [&] { return view.get(); });
    grabAll(QStringLiteral("projects-drop-target"), [&] {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(folder.filePath(QStringLiteral("People.csv"))) });
        QDragEnterEvent enter(view->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject*>(view.get())->event(&enter);
        return view.get();
    });
    store->projectLibrary().setProjectImportProgress(ProjectImportProgress {
        QStringLiteral("Importing file"), QStringLiteral("Importing People.csv"), QString(), std::nullopt });
    grabAll(QStringLiteral("import-progress"), [&] { return view.get(); });
    ProjectImportProgress writing { QStringLiteral("Creating project"), QStringLiteral("Importing People.csv"),
        QString(), 0.42 };
    writing.recordsRead = 100000;
    writing.recordsWritten = 42000;
    writing.recordCount = 100000;
    writing.canCancel = true;
    store->projectLibrary().setProjectImportProgress(writing);
    grabAll(QStringLiteral("import-progress-writing"), [&] { return view.get(); });
    store->projectLibrary().setProjectImportProgress(std::nullopt);
    {
        // A project another program holds, waited for.
        const QUuid held = repository->createStarterProject(QStringLiteral("Held plan"));
        LockHolder holder(repository->projectLocation(held).dbPath, std::chrono::seconds(60));
        store->openProject(held, QStringLiteral("Opened project"));
        ASSERT_TRUE(waitUntil([&] { return store->projectLibrary().projectImportProgress().has_value(); }));
        grabAll(QStringLiteral("opening-held-project"), [&] { return view.get(); });
        holder.release();
        ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == held && !store->isFullWorkbookLoading(); }));
        bool closed = false;
        store->closeActiveDocument([&](bool) { closed = true; });
        ASSERT_TRUE(waitUntil([&] { return closed; }));
    }
    repository->deleteAllProjects();
    store->opening().scheduleDeferredStartScreenRefresh();
    ASSERT_TRUE(waitUntil([&] { return store->projectLibrary().libraryProjects().isEmpty(); }));
    grabAll(QStringLiteral("empty-signed-in"), [&] { return view.get(); });
}

} // namespace
} // namespace zavovoz::testing
