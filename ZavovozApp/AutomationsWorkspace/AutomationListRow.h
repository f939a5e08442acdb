#pragma once
// One automation of the automations sidebar: its trigger's symbol (a bolt until a trigger is
// chosen) and name, a spinner while it runs, and, while the pointer is over it, an options
// button with Rename and Delete (also its context menu). Renaming goes through the store from
// a small popover; selecting and deleting are the sidebar's. The row keeps its rename and hover
// state while its automation changes. Owned by its Qt parent; main thread.

#include "DesignSystem/Surfaces/SheetPopover.h"
#include "Model/Automation/Automation.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>
#include <functional>

class QMenu;

namespace zavovoz {

class SheetButton;
class SheetElidedLabel;

class SheetProgressSpinner;
class SheetSidebarButtonRow;
class SpreadsheetStore;

class AutomationListRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 28;
    static constexpr const char* hint = "Selects this automation. Use automation options to rename or delete.";

    AutomationListRow(SpreadsheetStore& store, const Automation& automation, bool isSelected,
        std::function<void()> selectAction, std::function<void()> deleteAction, int optionsButtonSize = 24,
        QWidget* parent = nullptr);

    const Automation& automation() const { return m_automation; }
    void setAutomation(const Automation& automation, bool isSelected);
    // Follows the store's run state.
    void refresh();

    QString statusHelpText() const;
    void beginRename();
    void commitRename();
    bool isRenaming() const { return m_renamePopover != nullptr; }
    bool isRowHovered() const { return m_hovered; }

    SheetSidebarButtonRow* button() const { return m_button; }
    SheetButton* optionsButton() const { return m_options; }
    SheetProgressSpinner* spinner() const { return m_spinner; }
    QLineEdit* renameField() const { return m_renameField; }
    SheetPopover* renamePopover() const { return m_renamePopover; }
    // The options or context menu as it is about to show (the caller owns it).
    QMenu* makeOptionsMenu(QWidget* parent);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setHovered(bool hovered);

    SpreadsheetStore& m_store;
    Automation m_automation;
    bool m_selected;
    std::function<void()> m_selectAction;
    std::function<void()> m_deleteAction;
    int m_optionsButtonSize;
    bool m_hovered = false;
    SheetSidebarButtonRow* m_button;
    SheetElidedLabel* m_name;
    SheetProgressSpinner* m_spinner;
    SheetButton* m_options;
    QPointer<SheetPopover> m_renamePopover;
    QPointer<QLineEdit> m_renameField;
};

} // namespace zavovoz
