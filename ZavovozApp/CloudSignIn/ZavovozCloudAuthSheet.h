#pragma once
// The content of the sign-in panel, 560 by 620: the unavailable sheet without a configured
// identity service, else the screen the facts call for (cloudAuthScreen), rebuilt when they
// change, with the completion step (team selection, account refresh) run whenever the
// signed-in user changes. Owned by its Qt parent; main thread.

#include "CloudSignIn/ZavovozCloudAuthScreen.h"
#include "Store/Models/ZavovozCloudAuthPresentation.h"

#include <QFuture>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace zavovoz {

class ZavovozCloudAuthSheetHost;

class ZavovozCloudAuthSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize sheetSize { 560, 620 };

    ZavovozCloudAuthSheet(ZavovozCloudAuthSheetHost& host, ZavovozCloudAuthPresentation presentation,
        std::function<void()> dismissAction, QWidget* parent = nullptr);
    // Waits for a team set-up still running on the pool: it calls the host, which may go next.
    ~ZavovozCloudAuthSheet() override;

    ZavovozCloudAuthSheetFacts facts() const;
    // The screen on show; none for the unavailable sheet.
    std::optional<ZavovozCloudAuthScreen> screen() const { return m_screen; }
    // Re-reads the facts (the host's changed() does this).
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build(ZavovozCloudAuthScreen screen);
    void buildSignIn(QVBoxLayout* frame);
    // The stage under the step track of every screen but sign-in.
    QWidget* stageContent(ZavovozCloudAuthScreen screen);
    QWidget* invitationStage();
    // The screens that say what went wrong: no team chosen, Cloud not reached, account not loaded.
    QWidget* problemStage(ZavovozCloudAuthScreen screen);
    QWidget* oneLastStepStage();
    void completeSignIn();
    void continueAfterAuth();
    QWidget* buttonRow(QWidget* first, QWidget* second);

    ZavovozCloudAuthSheetHost& m_host;
    ZavovozCloudAuthPresentation m_presentation;
    std::function<void()> m_dismissAction;
    std::optional<QString> m_organizationSelectionErrorMessage;
    std::optional<QString> m_completedUserID;
    bool m_invitationConfirmed = false;
    int m_completionGeneration = 0;
    QList<QFuture<bool>> m_setupTasks;
    std::optional<ZavovozCloudAuthScreen> m_screen;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace zavovoz
