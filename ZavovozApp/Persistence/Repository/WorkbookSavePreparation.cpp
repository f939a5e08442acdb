#include "Persistence/Repository/WorkbookSavePreparation.h"

#include "Model/Cell.h"
#include "Persistence/Stored/CellTextConversions.h"
#include "Support/TextServices.h"
#include "Support/UuidText.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace zavovoz {

namespace {

struct LinkTriple {
    QUuid recordID;
    QUuid fieldID;
    QUuid targetRecordID;

    friend bool operator==(const LinkTriple&, const LinkTriple&) = default;
};

size_t qHash(const LinkTriple& link, size_t seed = 0) noexcept
{
    return qHashMulti(seed, link.recordID, link.fieldID, link.targetRecordID);
}

QHash<QUuid, QUuid> inverseFieldsOfLinkFields(const Workbook& workbook)
{
    QHash<QUuid, QUuid> inverse;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        const QList<QUuid>& fieldIDs = table.fieldIDs();
        for (qsizetype position = 0; position < fieldIDs.size(); ++position) {
            const qint64 column = position + 1;
            if (table.columnType(column) != SheetColumnType::linkedRecord)
                continue;
            const auto options = table.fieldOptions().constFind(column);
            if (options == table.fieldOptions().cend() || !options->linkedRecord
                || !options->linkedRecord->inverseFieldID)
                continue;
            inverse.insert(fieldIDs.at(position), *options->linkedRecord->inverseFieldID);
        }
    }
    return inverse;
}

bool isSelectType(SheetColumnType type)
{
    return type == SheetColumnType::singleSelect || type == SheetColumnType::multiSelect;
}

// Rewrites one select column of a table; gives the column's options afterwards.
QList<SelectOption> normalizeSelectColumn(SpreadsheetSheet& table, qint64 column, SheetColumnType type)
{
    const auto stored = table.fieldOptions().constFind(column);
    QList<SelectOption> options = WorkbookSavePreparation::cleanedSelectOptions(
        stored != table.fieldOptions().cend() && stored->select ? stored->select->options : QList<SelectOption>());
    QHash<QString, QString> labelByKey;
    for (const SelectOption& option : options)
        labelByKey.insert(TextServices::folded(option.label), option.label);

    for (qint64 row = table.firstRecordRow(); row <= table.rowCountHint(); ++row) {
        const CellAddress address(row, column);
        const auto cell = table.cells().constFind(address);
        const QString raw = cell == table.cells().cend() ? QString() : cell->rawValue;
        const QStringList labels = CellTextConversions::selectLabels(raw, type);
        if (labels.isEmpty()) {
            if (cell != table.cells().cend())
                table.mutableCells().remove(address);
            continue;
        }
        QStringList spelled;
        for (const QString& label : labels) {
            const QString key = TextServices::folded(label);
            const auto known = labelByKey.constFind(key);
            if (known != labelByKey.cend()) {
                spelled.append(*known);
                continue;
            }
            options.append(SelectOption(UuidText::createOrdered(), label));
            labelByKey.insert(key, label);
            spelled.append(label);
        }
        table.mutableCells().insert(address, Cell::fromRawValue(spelled.join(QStringLiteral(", "))));
    }
    return options;
}

} // namespace

QList<SelectOption> WorkbookSavePreparation::cleanedSelectOptions(const QList<SelectOption>& options)
{
    QList<SelectOption> cleaned;
    QSet<QString> keys;
    for (SelectOption option : options) {
        option.label = TextServices::trimmed(QString(option.label).replace(QLatin1Char(','), QLatin1Char(' ')));
        const QString key = TextServices::folded(option.label);
        if (option.label.isEmpty() || keys.contains(key))
            continue;
        keys.insert(key);
        cleaned.append(option);
    }
    return cleaned;
}

void WorkbookSavePreparation::normalizeSelectColumns(Workbook& workbook)
{
    for (SpreadsheetSheet& table : workbook.mutableSheets()) {
        for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
            const SheetColumnType type = table.columnType(column);
            if (!isSelectType(type))
                continue;
            FieldOptions options;
            options.select = SelectFieldOptions(normalizeSelectColumn(table, column, type));
            table.mutableFieldOptions().insert(column, options);
        }
    }
}

QList<WorkbookRecordLink> WorkbookSavePreparation::canonicalRecordLinks(
    const QList<WorkbookRecordLink>& links, const Workbook& workbook)
{
    const QHash<QUuid, QUuid> inverseFields = inverseFieldsOfLinkFields(workbook);
    QSet<LinkTriple> seen;
    QList<WorkbookRecordLink> result;
    for (const WorkbookRecordLink& link : links) {
        const auto inverse = inverseFields.constFind(link.sourceFieldID);
        QList<QUuid> kept;
        for (const QUuid& target : link.targetRecordIDs) {
            // The same pair written from the other end is already stored by the first list.
            if (inverse != inverseFields.cend() && seen.contains(LinkTriple { target, *inverse, link.sourceRecordID }))
                continue;
            seen.insert(LinkTriple { link.sourceRecordID, link.sourceFieldID, target });
            kept.append(target);
        }
        if (!kept.isEmpty())
            result.append(WorkbookRecordLink { link.sourceRecordID, link.sourceFieldID, kept });
    }
    return result;
}

} // namespace zavovoz
