#pragma once
// The rules of a record-updated trigger's watched fields as the field selector applies them:
// absent means every field, a written list is never empty and never repeats an id, and ids of
// deleted fields stay (after the table's fields, in their order) until removed. Also the one
// summary text of such a list, alone and after its table's name. Pure; any thread.

#include "Model/LinkedRecordFieldOption.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace zavovoz {

using WatchedFieldIDs = std::optional<QList<QUuid>>;

class AutomationWatchedFields {
public:
    // The chosen ids that name no field, in order (repeats kept); none for an absent selection.
    static QList<QUuid> missingFieldIDs(const WatchedFieldIDs& selection, const QList<LinkedRecordFieldOption>& fields);
    // The fields whose name holds the trimmed search text, ignoring case; all for a blank text.
    static QList<LinkedRecordFieldOption> filteredFieldOptions(
        const QList<LinkedRecordFieldOption>& fields, const QString& searchText);
    // Known ids in field order, then missing ids in list order, each once; empty gives absent.
    static WatchedFieldIDs normalizedSelection(const QList<QUuid>& ids, const QList<LinkedRecordFieldOption>& fields);
    // Removes every occurrence of a chosen id, or adds an unchosen one.
    static WatchedFieldIDs toggledField(
        const WatchedFieldIDs& selection, const QUuid& id, const QList<LinkedRecordFieldOption>& fields);
    // Removes every occurrence of the id; an absent selection stays absent.
    static WatchedFieldIDs removingMissingField(
        const WatchedFieldIDs& selection, const QUuid& id, const QList<LinkedRecordFieldOption>& fields);
    // "All fields", "Missing field", "n missing fields", the one field's name or "Watching n fields".
    static QString summary(
        const WatchedFieldIDs& selection, const QList<LinkedRecordFieldOption>& fields, const QList<QUuid>& missing);
    // The table and what of it is watched, e.g. "Orders - any edited record", "Orders - Status",
    // "Orders - 3 fields" (the count without its prefix) or "Orders - Missing field".
    static QString tableSummary(
        const QString& tableName, const WatchedFieldIDs& selection, const QList<LinkedRecordFieldOption>& fields);
    // The names of the chosen fields in stored order, "Deleted field" for a missing one.
    static QStringList chosenNames(const WatchedFieldIDs& selection, const QList<LinkedRecordFieldOption>& fields);
    // The chips of the preview: the first three names, then "+n" for the rest.
    static QStringList previewChipTitles(const QStringList& names);

    static QString deletedFieldTitle() { return QStringLiteral("Deleted field"); }
    static QString countPrefix() { return QStringLiteral("Watching "); }
};

} // namespace zavovoz
