#pragma once
// One row of the saved projects list: a main button (icon, title with its badge, subtitle,
// access badge and the save state or the opening spinner) that opens the item, a Retry button
// while a failed background save may be retried, and a delete button shown only under the
// pointer while nothing opens. The row decides what it offers from the item; it calls the
// actions it was given and nothing else. Owned by its list; main thread.

#include "Store/Core/StartScreenItem.h"

#include <QWidget>
#include <functional>

namespace zavovoz {

class SheetButton;

class SavedSpreadsheetRow : public QWidget {
    Q_OBJECT
public:
    using ItemAction = std::function<void(const StartScreenItem&)>;

    SavedSpreadsheetRow(StartScreenItem item, bool isOpening, bool isOpenDisabled, ItemAction openAction,
        ItemAction deleteAction, ItemAction retryAction, QWidget* parent = nullptr);

    // --- what a row offers, by access and save state ---
    // Owners and local projects, while the row is not opening.
    static bool offersDelete(const StartScreenItem& item, bool isOpening);
    // Deletion requests are taken only for owners and local projects.
    static bool acceptsDeletion(const StartScreenItem& item);
    // A failed or paused save of a project the user owns or edits.
    static bool offersRetry(const StartScreenItem& item);
    // "Can edit", "Can view", or none.
    static std::optional<QString> accessBadgeText(StartScreenItem::Access access);
    // The save badge's text and tooltip (the message of a failed or reopen state).
    static QString saveStatusText(CloudProjectSaveStatus::Kind kind);

    const StartScreenItem& item() const { return m_item; }
    bool isOpening() const { return m_isOpening; }
    bool isOpenDisabled() const { return m_isOpenDisabled; }
    bool isHovered() const { return m_isHovered; }
    // The delete button takes clicks (and is drawn) now.
    bool isDeleteButtonActive() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* makeSummary();
    QWidget* makeStatusArea();
    void setHovered(bool hovered);
    void updateDeleteButton();

    StartScreenItem m_item;
    bool m_isOpening;
    bool m_isOpenDisabled;
    ItemAction m_openAction;
    ItemAction m_deleteAction;
    ItemAction m_retryAction;
    bool m_isHovered = false;
    SheetButton* m_deleteButton = nullptr;
};

} // namespace zavovoz
