#pragma once
// The rows of one section of the start screen's project browser: one SavedSpreadsheetRow per
// item, in the given order, on a muted panel ("start-screen-recent-projects-list"). Owns no
// project data: it calls its three actions with the item concerned, and asks before it calls
// the delete action, in words that depend on where the project lives. While a project opens,
// no row opens and the opening row shows a spinner.
// Owned by its container; main thread. The actions run on the main thread.

#include "Store/Core/StartScreenItem.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace zavovoz {

class SavedSpreadsheetRow;

class SavedSpreadsheetsList : public QWidget {
    Q_OBJECT
public:
    using ItemAction = std::function<void(const StartScreenItem&)>;

    static constexpr const char* accessibilityIdentifier = "start-screen-recent-projects-list";
    // The object name of the delete confirmation while it is shown.
    static constexpr const char* deleteConfirmationIdentifier = "start-screen-delete-project-confirmation";

    SavedSpreadsheetsList(QList<StartScreenItem> items, std::optional<QUuid> openingProjectID, ItemAction openAction,
        ItemAction deleteAction, ItemAction retryAction, QWidget* parent = nullptr);
    ~SavedSpreadsheetsList() override;

    // The container hands new values whenever its own change; the rows are made again, the
    // pending deletion stays as it was captured.
    void setItems(const QList<StartScreenItem>& items);
    void setOpeningProjectID(const std::optional<QUuid>& openingProjectID);
    const QList<StartScreenItem>& items() const { return m_items; }
    const std::optional<QUuid>& openingProjectID() const { return m_openingProjectID; }

    // The UUID of a cloud or library item; none for a recent file.
    static std::optional<QUuid> projectIdentifier(const StartScreenItem& item);
    // The confirmation's words for the item, by where it lives.
    static QString deletionMessage(const StartScreenItem& item);
    static QString deletionButtonTitle(const StartScreenItem& item);

    // The rows' deletion request: owners' and local items become pending and the confirmation
    // shows; other items change nothing.
    void requestDeletion(const StartScreenItem& item);
    const std::optional<StartScreenItem>& projectPendingDeletion() const { return m_projectPendingDeletion; }
    bool isConfirmingProjectDeletion() const { return m_isConfirmingProjectDeletion; }
    // The confirmation while it is shown.
    QMessageBox* deleteConfirmation() const { return m_confirmation; }
    QList<SavedSpreadsheetRow*> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRows();
    void confirmDeletion();
    void cancelDeletion();
    void closeConfirmation();

    QList<StartScreenItem> m_items;
    std::optional<QUuid> m_openingProjectID;
    ItemAction m_openAction;
    ItemAction m_deleteAction;
    ItemAction m_retryAction;
    std::optional<StartScreenItem> m_projectPendingDeletion;
    bool m_isConfirmingProjectDeletion = false;
    QPointer<QMessageBox> m_confirmation;
    QVBoxLayout* m_layout;
    QList<SavedSpreadsheetRow*> m_rows;
};

} // namespace zavovoz
