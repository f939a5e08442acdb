#include "AutomationEditor/AutomationWatchedFields.h"

#include "Model/Automation/AutomationTrigger.h"

#include <QLocale>
#include <algorithm>

namespace zavovoz {
namespace {

bool isField(const QUuid& id, const QList<LinkedRecordFieldOption>& fields)
{
    return std::any_of(fields.begin(), fields.end(), [&](const LinkedRecordFieldOption& f) { return f.id == id; });
}

} // namespace

QList<QUuid> AutomationWatchedFields::missingFieldIDs(
    const WatchedFieldIDs& selection, const QList<LinkedRecordFieldOption>& fields)
{
    QList<QUuid> missing;
    if (!selection)
        return missing;
    for (const QUuid& id : *selection) {
        if (!isField(id, fields))
            missing.append(id);
    }
    return missing;
}

QList<LinkedRecordFieldOption> AutomationWatchedFields::filteredFieldOptions(
    const QList<LinkedRecordFieldOption>& fields, const QString& searchText)
{
    const QString query = searchText.trimmed();
    if (query.isEmpty())
        return fields;
    const QLocale locale;
    const QString folded = locale.toLower(query);
    QList<LinkedRecordFieldOption> matches;
    for (const LinkedRecordFieldOption& field : fields) {
        if (locale.toLower(field.name).contains(folded))
            matches.append(field);
    }
    return matches;
}

WatchedFieldIDs AutomationWatchedFields::normalizedSelection(
    const QList<QUuid>& ids, const QList<LinkedRecordFieldOption>& fields)
{
    QList<QUuid> ordered;
    for (const LinkedRecordFieldOption& field : fields) {
        if (ids.contains(field.id))
            ordered.append(field.id);
    }
    for (const QUuid& id : ids) {
        if (!isField(id, fields))
            ordered.append(id);
    }
    return AutomationTrigger::normalizedWatchedFieldIDs(ordered);
}

WatchedFieldIDs AutomationWatchedFields::toggledField(
    const WatchedFieldIDs& selection, const QUuid& id, const QList<LinkedRecordFieldOption>& fields)
{
    QList<QUuid> ids = selection.value_or(QList<QUuid>());
    if (ids.contains(id))
        ids.removeAll(id);
    else
        ids.append(id);
    return normalizedSelection(ids, fields);
}

WatchedFieldIDs AutomationWatchedFields::removingMissingField(
    const WatchedFieldIDs& selection, const QUuid& id, const QList<LinkedRecordFieldOption>& fields)
{
    if (!selection)
        return std::nullopt;
    QList<QUuid> ids = *selection;
    ids.removeAll(id);
    return normalizedSelection(ids, fields);
}

QString AutomationWatchedFields::summary(
    const WatchedFieldIDs& selection, const QList<LinkedRecordFieldOption>& fields, const QList<QUuid>& missing)
{
    if (!selection || selection->isEmpty())
        return QStringLiteral("All fields");
    if (selection->size() == missing.size())
        return missing.size() == 1 ? QStringLiteral("Missing field")
                                   : QString::number(missing.size()) + QStringLiteral(" missing fields");
    QList<LinkedRecordFieldOption> known;
    for (const LinkedRecordFieldOption& field : fields) {
        if (selection->contains(field.id))
            known.append(field);
    }
    if (missing.isEmpty() && known.size() == 1)
        return known.first().name;
    const qsizetype count = known.size() + missing.size();
    return countPrefix() + QString::number(count) + (count == 1 ? QStringLiteral(" field") : QStringLiteral(" fields"));
}

QString AutomationWatchedFields::tableSummary(
    const QString& tableName, const WatchedFieldIDs& selection, const QList<LinkedRecordFieldOption>& fields)
{
    if (!selection || selection->isEmpty())
        return tableName + QStringLiteral(" - any edited record");
    QString text = summary(selection, fields, missingFieldIDs(selection, fields));
    if (text.startsWith(countPrefix()))
        text.remove(countPrefix());
    return tableName + QStringLiteral(" - ") + text;
}

QStringList AutomationWatchedFields::chosenNames(
    const WatchedFieldIDs& selection, const QList<LinkedRecordFieldOption>& fields)
{
    QStringList names;
    for (const QUuid& id : selection.value_or(QList<QUuid>())) {
        const auto field
            = std::find_if(fields.begin(), fields.end(), [&](const LinkedRecordFieldOption& f) { return f.id == id; });
        names.append(field == fields.end() ? deletedFieldTitle() : field->name);
    }
    return names;
}

QStringList AutomationWatchedFields::previewChipTitles(const QStringList& names)
{
    QStringList titles = names.mid(0, 3);
    if (names.size() > 3)
        titles.append(QStringLiteral("+") + QString::number(names.size() - 3));
    return titles;
}

} // namespace zavovoz
