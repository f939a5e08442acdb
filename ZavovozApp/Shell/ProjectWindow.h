#pragma once
// A project window: its own store (made with the window, freed when it closes), registered
// with the delegate so that files and links reach it, the one opening step (its project, a
// file that came before any window, the latest project, or in verification mode a cloud
// project), the URLs opened in it, its main view (which chooses the screen and follows the
// store's sign-in notifications), and in verification mode the report and screenshot shortly
// after it opened.
// Made by the delegate, deletes itself when closed; main thread only. The delegate outlives it.

#include "Shell/AppDelegate.h"

#include <QMainWindow>
#include <QUrl>
#include <QUuid>
#include <memory>
#include <optional>

namespace zavovoz {

class MainWindowView;
class SpreadsheetStore;

class ProjectWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 1180;
    static constexpr int defaultHeight = 760;
    static constexpr int minimumWidth = 1080;
    static constexpr int minimumHeight = 720;
    // How long after the opening step the verification report and screenshot are taken.
    static constexpr int verificationOutputDelayMilliseconds = 900;
    // How long the opening of a verification cloud project waits for the identity client.
    static constexpr int verificationSignInLimitMilliseconds = 30'000;

    ProjectWindow(AppDelegate& delegate, const std::optional<QUuid>& projectID,
        AppDelegate::InitialProject initialProject, QWidget* parent = nullptr);
    ~ProjectWindow() override;

    SpreadsheetStore& store() const { return *m_store; }
    // Runs once; later calls do nothing.
    void openInitialProject();
    bool didOpenInitialProject() const { return m_didOpenInitialProject; }
    // A URL opened in this window, routed to this window's store only.
    void handleOpenURL(const QUrl& url);
    MainWindowView& mainView() const { return *m_view; }
    // Shown, raised and activated: the window of a project asked for elsewhere.
    void comeForward();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The opening step's end, once the window's project is open (or its open has failed): the
    // verification workspace section, then its output.
    void finishOpeningStep();
    // Opens the cloud project once the identity client has loaded, and ends the opening step
    // when the store is done opening it (whether it opened or not).
    void openVerificationCloudProject(const QUuid& id);
    void scheduleVerificationOutput();
    void showTitle();

    AppDelegate& m_delegate;
    std::optional<QUuid> m_projectID;
    AppDelegate::InitialProject m_initialProject;
    std::unique_ptr<SpreadsheetStore> m_store;
    MainWindowView* m_view = nullptr;
    bool m_didOpenInitialProject = false;
    bool m_mayClose = false;
    bool m_reportedFirstPaint = false;
};

} // namespace zavovoz
