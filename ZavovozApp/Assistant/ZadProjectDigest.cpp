/*
 * Describes a workbook to the assistant in generated keys and fills the maps that lead from those
 * keys back to the identifiers. digest() walks the tables twice: the first pass gives every table
 * its key, the second builds the fields, whose links may name a table that comes later.
 * Automations follow as sorted summary lines. Context and maps are written side by side from the
 * same keys, so a change to how a key is made has to reach both.
 */
#include "Assistant/ZadProjectDigest.h"

#include "Assistant/ZadKeyText.h"
#include "Model/Automation/AutomationActionKind.h"
#include "Model/Automation/AutomationTriggerKind.h"
#include "Model/FieldOptions.h"

#include <QChar>
#include <QHash>
#include <algorithm>

namespace zavovoz {

namespace {

// A field as the digest names it: its key and name, its type, its select labels, the key of the
// table it links to, and whether it is a button.
cloud::ZadDigestField digestField(const SpreadsheetSheet& table, qint64 column, const QString& fieldKey,
    const QString& name, const QHash<QUuid, QString>& keyOfTable)
{
    const SheetColumnType type = table.columnType(column);
    cloud::ZadDigestField field;
    field.key = fieldKey;
    field.name = name;
    field.type = rawValue(type);
    const FieldOptions options = table.fieldOptions().value(column);
    // options stays unset when no label is left, and linkedTableKey stays unset when the link's
    // target is not a table of this workbook.
    if (options.select) {
        QStringList labels;
        for (const SelectOption& option : options.select->options)
            if (!option.label.isEmpty())
                labels.append(option.label);
        if (!labels.isEmpty())
            field.options = labels;
    }
    if (options.linkedRecord && options.linkedRecord->targetTableID) {
        const auto target = keyOfTable.constFind(*options.linkedRecord->targetTableID);
        if (target != keyOfTable.cend())
            field.linkedTableKey = *target;
    }
    if (type == SheetColumnType::button)
        field.isButton = true;
    return field;
}

} // namespace

QString ZadProjectDigest::keySlug(const QString& text, const QString& fallback)
{
    QString key = ZadKeyText::collapsed(text, ZadKeyText::Kept::lettersMarksAndNumbers);
    if (key.isEmpty())
        return fallback;
    // A number outside the basic plane is stored as two code units, so the pair is joined before
    // the test. "2024 Budget" gives "f_2024_budget", while a fallback is returned without this
    // check.
    const char32_t first = key.at(0).isHighSurrogate() && key.size() > 1 ? QChar::surrogateToUcs4(key.at(0), key.at(1))
                                                                         : char32_t(key.at(0).unicode());
    if (QChar::isNumber(first))
        key.prepend(QStringLiteral("f_"));
    return key;
}

QString ZadProjectDigest::uniqueKey(const QString& text, const QString& fallback, QSet<QString>& usedKeys)
{
    return ZadKeyText::unique(keySlug(text, fallback), usedKeys);
}

QString ZadProjectDigest::triggerSummary(const Automation& automation, const QList<SpreadsheetSheet>& tables)
{
    const QString label = shortTitle(automation.trigger.kind);
    if (automation.trigger.tableID) {
        for (const SpreadsheetSheet& table : tables)
            if (table.id() == *automation.trigger.tableID)
                return label + QStringLiteral(" in ") + table.name();
    }
    return label;
}

QString ZadProjectDigest::actionSummary(const Automation& automation)
{
    const QList<AutomationAction> steps = automation.resolvedActions();
    if (steps.isEmpty())
        return QStringLiteral("no actions");
    const QString label = title(steps.first().kind);
    if (steps.size() == 1)
        return label;
    // The count leaves out the step already named: three steps give "(+2 more)".
    return label + QStringLiteral(" (+") + QString::number(steps.size() - 1) + QStringLiteral(" more)");
}

ZadProjectDigestResult ZadProjectDigest::digest(const Workbook& workbook, bool webhookEnabled)
{
    ZadProjectDigestResult result;
    ZadDigestMaps& maps = result.maps;
    cloud::ZadProjectContext& context = result.context;
    context.projectName = workbook.name();
    context.webhookEnabled = webhookEnabled;

    QHash<QUuid, QString> keyOfTable;
    QList<QString> tableKeys;
    QSet<QString> usedTableKeys;
    // Names that give the same slug are numbered in sheet order, so "Tasks" and then "tasks!"
    // become "tasks" and "tasks_2".
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        const QString key = uniqueKey(table.name(), QStringLiteral("table"), usedTableKeys);
        maps.tableIDByKey.insert(key, table.id());
        keyOfTable.insert(table.id(), key);
        tableKeys.append(key);
    }

    for (qsizetype t = 0; t < workbook.sheets().size(); ++t) {
        const SpreadsheetSheet& table = workbook.sheets().at(t);
        const QString& tableKey = tableKeys.at(t);
        // A fresh set per table, so two tables may both have a key "name"; the composite key keeps
        // them apart in the maps.
        QSet<QString> usedFieldKeys;
        cloud::ZadDigestTable digestTable;
        digestTable.key = tableKey;
        digestTable.name = table.name();
        // A shell's identifiers stand for no records; the count would be a guess.
        if (table.recordsLoaded())
            digestTable.recordCount = table.recordIDs().size();
        for (qsizetype i = 0; i < table.fieldIDs().size(); ++i) {
            // Columns count from 1 while fieldIDs counts from 0. A blank name becomes "Field 3" in
            // the third column before the key is made, giving "field_3"; the fallback "field" is
            // left for names such as "--" that hold nothing a key can keep.
            const qint64 column = i + 1;
            QString name = table.fieldName(column).trimmed();
            if (name.isEmpty())
                name = QStringLiteral("Field ") + QString::number(column);
            const SheetColumnType type = table.columnType(column);
            const QString fieldKey = uniqueKey(name, QStringLiteral("field"), usedFieldKeys);
            const QString composite = ZadDigestMaps::compositeKey(tableKey, fieldKey);
            maps.fieldIDByKey.insert(composite, table.fieldIDs().at(i));
            maps.fieldTypeByKey.insert(composite, type);

            digestTable.fields_.append(digestField(table, column, fieldKey, name, keyOfTable));
        }
        context.tables.append(digestTable);
    }

    QList<Automation> automations = workbook.automations();
    // Stable, so automations that precedes() does not tell apart keep their workbook order. The
    // number in the key is the place in this sorted list; maps gets no entry for it.
    std::stable_sort(
        automations.begin(), automations.end(), [](const Automation& a, const Automation& b) { return a.precedes(b); });
    for (qsizetype p = 0; p < automations.size(); ++p) {
        const Automation& automation = automations.at(p);
        context.automations.append(
            cloud::ZadAutomationSummary { QStringLiteral("automation_") + QString::number(p + 1), automation.name,
                triggerSummary(automation, workbook.sheets()), actionSummary(automation), automation.isEnabled });
    }
    return result;
}

} // namespace zavovoz
