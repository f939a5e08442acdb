#include "Shell/LibraryWaitWindow.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "Persistence/Repository/ProjectLibraryLoadError.h"
#include "Persistence/Schema/ProjectFileCheck.h"
#include "Store/Context/DiskFullText.h"
#include "Support/Logging.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr int askAgainMilliseconds = 250;

} // namespace

LibraryWaitWindow::LibraryWaitWindow(QString libraryPath, QWidget* parent)
    : QWidget(parent)
    , m_libraryPath(std::move(libraryPath))
{
    setObjectName(QStringLiteral("library-wait-window"));
    setWindowTitle(QStringLiteral("Zavovoz"));
    setMinimumSize(420, 168);
    resize(460, 180);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(10);
    heading->addWidget(new SheetProgressSpinner(this), 0, Qt::AlignVCenter);
    auto* title = new SheetLabel(waitingTitle(), DesignTokens::headlineFont, DesignTokens::textPrimary, this);
    title->setObjectName(QStringLiteral("library-wait-title"));
    heading->addWidget(title, 1);
    layout->addLayout(heading);
    auto* message = new SheetLabel(waitingMessage(), DesignTokens::bodyFont, DesignTokens::textSecondary, this);
    message->setObjectName(QStringLiteral("library-wait-message"));
    message->setWordWrap(true);
    layout->addWidget(message);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* quit = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Quit"), this);
    quit->setObjectName(QStringLiteral("library-wait-quit"));
    connect(quit, &QAbstractButton::clicked, this, &LibraryWaitWindow::quitRequested);
    buttons->addWidget(quit);
    layout->addLayout(buttons);

    m_timer = new QTimer(this);
    m_timer->setInterval(askAgainMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &LibraryWaitWindow::askAgain);
    m_timer->start();
}

const QString& LibraryWaitWindow::waitingTitle()
{
    static const QString text = QStringLiteral("Waiting for the project library");
    return text;
}

const QString& LibraryWaitWindow::waitingMessage()
{
    static const QString text = QStringLiteral("Another program is using the Zavovoz project library. Zavovoz "
                                               "starts as soon as that program lets go of it.");
    return text;
}

bool LibraryWaitWindow::isLibraryHeld(const QString& libraryPath, int momentMilliseconds)
{
    try {
        return ProjectFileCheck::isWriteHeldElsewhere(libraryPath, momentMilliseconds);
    } catch (const std::exception&) {
        return false;
    }
}

void LibraryWaitWindow::askAgain()
{
    // Without waiting: the window stays live between the asks (its spinner, its Quit).
    if (isLibraryHeld(m_libraryPath, 0))
        return;
    m_timer->stop();
    Logging::info("Shell", QStringLiteral("The project library is free path=") + m_libraryPath);
    emit libraryFree();
}

bool LibraryWaitWindow::waitForLibrary(const QString& libraryPath)
{
    if (!isLibraryHeld(libraryPath))
        return true;
    Logging::info("Shell", QStringLiteral("Waiting for the project library another program holds path=") + libraryPath);
    LibraryWaitWindow window(libraryPath);
    QEventLoop loop;
    bool free = false;
    connect(&window, &LibraryWaitWindow::libraryFree, &loop, [&] {
        free = true;
        loop.quit();
    });
    connect(&window, &LibraryWaitWindow::quitRequested, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
    return free;
}

QString LibraryWaitWindow::failureMessage(const ProjectLibraryLoadError& error)
{
    switch (error.failure()) {
    case ProjectFileCheck::Failure::busy:
        return QStringLiteral("Another program is using the Zavovoz project library, so Zavovoz could not start. Try "
                              "again once that program has let go of it.");
    case ProjectFileCheck::Failure::damaged:
        return QStringLiteral("The Zavovoz project library is damaged, so Zavovoz could not start.");
    case ProjectFileCheck::Failure::notPermitted:
        return QStringLiteral("Zavovoz is not permitted to open its project library, so it could not start.");
    case ProjectFileCheck::Failure::diskFull:
        return DiskFullText::text();
    case ProjectFileCheck::Failure::newerVersion:
    case ProjectFileCheck::Failure::other:
        break;
    }
    return QStringLiteral("The project library could not be loaded.");
}

void LibraryWaitWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
