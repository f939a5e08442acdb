#pragma once
// What the top bar and the view bar need of their window's navigation: which workspace is in
// front and switching it, selecting a view of the table shown, and the view bar's way of
// opening its search, handed over for the window's Find command. The window's coordinator
// implements it, so neither bar reaches the coordinator itself. Main thread only.

#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>

namespace zavovoz {

enum class WorkspaceRoute { tables, automations };

class WorkspaceNavigation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual WorkspaceRoute workspace() const = 0;
    // Nothing when `route` is shown already; else switches, and the store's section follows
    // when it differs.
    virtual void selectWorkspace(WorkspaceRoute route) = 0;
    virtual void selectView(const QUuid& viewID) = 0;
    // Installed by the view bar while it is on screen (an empty callback removes it); Find
    // calls it when present and is offered only then.
    virtual void setRequestSearchFocus(std::function<void()> callback) = 0;

signals:
    void workspaceChanged();
};

} // namespace zavovoz
