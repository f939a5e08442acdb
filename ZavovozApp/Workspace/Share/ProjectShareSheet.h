#pragma once
// The one window-modal sheet that shows the share flow: open while the flow is not idle, its
// body following the state (confirmation, progress, the invite view, failure). Closing it by
// any means (Escape, a button, the window) returns the flow to idle, and once it has closed a
// sign-in the flow left behind goes on. The invite view is made by `makeInviteView` (the
// store and a dismiss action), by default the start screen's CloudProjectShareView.
// Owned by its Qt parent (the window); the flow and the store outlive it. Main thread.

#include <QDialog>
#include <functional>

class QWidget;

namespace zavovoz {

class ProjectShareFlow;
class SpreadsheetStore;

class ProjectShareSheet : public QDialog {
    Q_OBJECT
public:
    using InviteViewFactory = std::function<QWidget*(SpreadsheetStore&, std::function<void()> dismissAction)>;

    // An empty `makeInviteView` shows the start screen area's CloudProjectShareView.
    ProjectShareSheet(
        ProjectShareFlow& flow, SpreadsheetStore& store, InviteViewFactory makeInviteView, QWidget* parent);

    // The body shown now, or null while the flow is idle.
    QWidget* body() const { return m_body; }

private:
    void followFlow();
    void rebuildBody();
    QWidget* makeBody();

    ProjectShareFlow& m_flow;
    SpreadsheetStore& m_store;
    InviteViewFactory m_makeInviteView;
    QWidget* m_body = nullptr;
};

} // namespace zavovoz
