/*
 * Compares two workbooks table by table and turns the differences into partial saves. tableSaves
 * first rejects changes to the pairing of tables or the order of old fields, then checks columns
 * past the fields with differsPast and the fields themselves with fieldChanged. One rejected table
 * discards the whole result, including sets already built for earlier tables. Nothing is kept
 * between calls.
 */
#include "Store/Links/FieldSetupSaves.h"

namespace zavovoz {

namespace {

bool fieldChanged(const SpreadsheetSheet& before, const SpreadsheetSheet& after, qint64 column)
{
    // Presence of options is compared apart from their value, because value() gives default
    // options for a missing entry and would hide the difference from stored defaults. A missing
    // width reads as -1 for the same reason.
    return before.fieldName(column) != after.fieldName(column) || before.columnType(column) != after.columnType(column)
        || before.fieldOptions().contains(column) != after.fieldOptions().contains(column)
        || before.fieldOptions().value(column) != after.fieldOptions().value(column)
        || before.columnWidths().value(column, -1) != after.columnWidths().value(column, -1);
}

// Types and options of columns past the fields are kept by no field row.
template <typename Map> bool differsPast(const Map& before, const Map& after, qint64 lastField)
{
    // upperBound finds the first key above lastField. With lastField 3, keys 2, 5 against 2, 5, 6
    // compare 5 with 5, then the leftover 6 makes the maps differ.
    auto a = before.upperBound(lastField);
    auto b = after.upperBound(lastField);
    for (; a != before.cend() && b != after.cend(); ++a, ++b) {
        if (a.key() != b.key() || !(a.value() == b.value()))
            return true;
    }
    return a != before.cend() || b != after.cend();
}

} // namespace

std::optional<QList<ProjectDirtySet>> FieldSetupSaves::tableSaves(const Workbook& before, const Workbook& after)
{
    if (before.sheets().size() != after.sheets().size())
        return std::nullopt;
    QList<ProjectDirtySet> saves;
    for (qsizetype index = 0; index < after.sheets().size(); ++index) {
        const SpreadsheetSheet& was = before.sheets().at(index);
        const SpreadsheetSheet& is = after.sheets().at(index);
        const QList<QUuid>& oldFields = was.fieldIDs();
        const QList<QUuid>& newFields = is.fieldIDs();
        // New fields may only follow the ones the file holds, each at its place.
        if (was.id() != is.id() || newFields.size() < oldFields.size()
            || newFields.mid(0, oldFields.size()) != oldFields)
            return std::nullopt;
        // Columns count from 1, so the number of fields is also the last column a field covers.
        // The new count is used: when 3 fields become 4, column 4 is left to the new field's own
        // save.
        const qint64 lastField = newFields.size();
        if (differsPast(was.columnTypes(), is.columnTypes(), lastField)
            || differsPast(was.fieldOptions(), is.fieldOptions(), lastField))
            return std::nullopt;
        ProjectDirtySet save;
        save.tableID = is.id();
        for (qsizetype position = 0; position < newFields.size(); ++position) {
            // The size test comes first, so an added field is saved without looking for an older
            // state of it.
            if (position >= oldFields.size() || fieldChanged(was, is, position + 1))
                save.changedFields.insert(newFields.at(position));
        }
        const bool tableRowChanged = was.columnCountHint() != is.columnCountHint() || was.name() != is.name();
        // A changed name or column count needs something marked to be saved with; when no field is
        // marked, the active view stands in, or the table could be skipped as empty below.
        if (was.views() != is.views() || (tableRowChanged && save.changedFields.isEmpty()))
            save.changedViews.insert(is.activeView().id);
        if (!save.isEmpty())
            saves.append(save);
    }
    return saves;
}

} // namespace zavovoz
