/*
 * Searches menu trees by title and works out which rows or columns an entry acts on. Lookups
 * return pointers into the menu's own lists, so they last only while those lists stay unchanged.
 */
#include "Grid/GridContextMenu.h"

#include <algorithm>

namespace zavovoz {

namespace {

const GridMenuItem* findItem(const QList<GridMenuItem>& items, const QString& title)
{
    for (const GridMenuItem& item : items) {
        if (!item.isSeparator && item.title == title)
            return &item;
        // A submenu is searched before the next sibling, so a nested match wins over a later
        // top-level one.
        if (const GridMenuItem* inner = findItem(item.submenu, title))
            return inner;
    }
    return nullptr;
}

} // namespace

GridMenuItem GridMenuItem::separator()
{
    GridMenuItem item;
    item.isSeparator = true;
    return item;
}

QList<qint64> GridMenuItem::targetList() const
{
    QList<qint64> targets;
    bool listed = false;
    if (representedObject.typeId() == QMetaType::QVariantList) {
        listed = true;
        for (const QVariant& value : representedObject.toList()) {
            bool isNumber = false;
            const qint64 number = value.toLongLong(&isNumber);
            // toLongLong also converts strings and fractions, so the stored type is checked too.
            const bool isInteger = value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong;
            if (!isNumber || !isInteger) {
                listed = false;
                break;
            }
            targets.append(number);
        }
    }
    // One unsuitable element discards the whole list in favour of the tag, while an empty list
    // stays empty.
    if (!listed)
        targets = { tag };
    targets.erase(
        std::remove_if(targets.begin(), targets.end(), [](qint64 value) { return value < 1; }), targets.end());
    // std::unique removes only neighbouring repeats, hence the sort: 3, 0, 1, 3 ends as 1, 3.
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
    return targets;
}

const GridMenuItem* GridMenu::item(const QString& title) const& { return findItem(items, title); }

QStringList GridMenu::titles() const
{
    QStringList titles;
    for (const GridMenuItem& item : items)
        titles.append(item.isSeparator ? QStringLiteral("-") : item.title);
    return titles;
}

} // namespace zavovoz
