#pragma once
// The sidebar of the automations workspace: its title, "New automation", and one row per
// automation in list order (order, creation time, identifier text), the highlighted one
// marked. Deleting asks first; for a webhook automation of a cloud project the confirmation
// says that the webhook stops too, and the row goes once the service has stopped it. Made
// anew each time the workspace shows automations; the store and the navigation outlive it;
// main thread.

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace zavovoz {

class AutomationListRow;
class AutomationsNavigation;
class SheetSidebarButtonRow;
class SpreadsheetStore;

class AutomationsSidebarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 216;

    AutomationsSidebarView(SpreadsheetStore& store, AutomationsNavigation& navigation, int sidebarTopPadding = 80,
        QWidget* parent = nullptr);

    void requestDeletion(const QUuid& automationID);
    void confirmDeletion();
    void cancelDeletion();
    bool pendingDeletionStopsWebhook() const;
    QString deletionMessage() const;
    const std::optional<QUuid>& automationPendingDeletionID() const { return m_pendingDeletionID; }
    QMessageBox* deleteConfirmation() const { return m_confirmation; }

    SheetSidebarButtonRow* createRow() const { return m_createRow; }
    // The rows in the order shown.
    QList<AutomationListRow*> rows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();

    SpreadsheetStore& m_store;
    AutomationsNavigation& m_navigation;
    SheetSidebarButtonRow* m_createRow;
    QVBoxLayout* m_list;
    QHash<QUuid, AutomationListRow*> m_rows;
    std::optional<QUuid> m_pendingDeletionID;
    QPointer<QMessageBox> m_confirmation;
    bool m_refreshPending = false;
};

} // namespace zavovoz
