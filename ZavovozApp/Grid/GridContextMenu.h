#pragma once
// The grid's context menus as plain data: each entry carries its title, symbol, enablement,
// check mark and the arguments its action reads back (the tag, the target rows or columns, a
// field type's raw name, an identifier), so a menu can be checked and its actions run without
// showing it. The grid renders a menu into a QMenu and runs the chosen entry. Values; main
// thread only (they are built from the store).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zavovoz {

enum class GridMenuAction {
    none, // a separator, or an entry that only opens its submenu
    deleteRowFromMenu,
    addColumnFromAddHeaderMenu,
    sortColumnAscending,
    sortColumnDescending,
    hideColumnInView,
    showAllColumnsInView,
    setColumnTypeFromMenu,
    configureSelectFromMenu,
    configureLinkedRecordFromMenu,
    configureLookupFromMenu,
    configureButtonFromMenu,
    submitAllButtonsFromMenu,
    insertColumnFromHeaderMenu,
    deleteColumnFromMenu,
    runCheckURLFromMenu,
    cancelCheckURLFromMenu,
};

struct GridMenuItem {
    QString title;
    GridMenuAction action = GridMenuAction::none;
    QString symbolName; // empty: no image
    QString fallbackSymbolName;
    bool isEnabled = true;
    bool isChecked = false;
    bool isSeparator = false;
    qint64 tag = 0;
    // A list of integers (target rows or columns) or a field type's raw name; invalid when
    // the entry has none.
    QVariant representedObject;
    QString identifier;
    QList<GridMenuItem> submenu;

    static GridMenuItem separator();
    // The rows or columns the entry acts on: the represented object's integers when it is a
    // list of them, else the tag alone; values below 1 dropped, each once, ascending.
    QList<qint64> targetList() const;
};

struct GridMenu {
    QList<GridMenuItem> items;

    // The first entry (submenus included) with the title; null when none has it. It points into
    // this menu, so a temporary menu has none to give.
    const GridMenuItem* item(const QString& title) const&;
    const GridMenuItem* item(const QString& title) const&& = delete;
    QStringList titles() const;
};

} // namespace zavovoz
