#include "Templates/TemplateBlueprint.h"

#include "Support/UuidText.h"
#include "Templates/TemplateBuilders.h"

#include <QSet>
#include <stdexcept>
#include <utility>

namespace zavovoz {

namespace {

[[noreturn]] void fail(const QString& what) { throw std::logic_error(("Template declaration: " + what).toStdString()); }

} // namespace

TemplateBlueprint::TemplateBlueprint(QList<TemplateTableDeclaration> tables)
{
    m_tables.reserve(tables.size());
    for (TemplateTableDeclaration& declaration : tables) {
        Table table;
        table.fieldIDs = makeTemplateFieldIDs(declaration.fields.size());
        table.recordIDs = makeTemplateRecordIDs(declaration.rows.size());
        table.declaration = std::move(declaration);
        m_tables.append(std::move(table));
    }
    for (Table& table : m_tables)
        table.id = UuidText::createOrdered();
}

const TemplateBlueprint::Table& TemplateBlueprint::table(QStringView name) const
{
    for (const Table& table : m_tables) {
        if (table.declaration.name == name)
            return table;
    }
    fail(QStringLiteral("no table ") + name.toString());
}

QUuid TemplateBlueprint::tableID(QStringView table) const { return this->table(table).id; }

QUuid TemplateBlueprint::fieldID(QStringView table, qint64 column) const
{
    const Table& found = this->table(table);
    if (column < 1 || column > found.declaration.fields.size())
        fail(table.toString() + QStringLiteral(" has no column ") + QString::number(column));
    return found.fieldIDs[column - 1];
}

QUuid TemplateBlueprint::recordID(QStringView table, const TemplateRecordReference& record) const
{
    const Table& found = this->table(table);
    const QList<QStringList>& rows = found.declaration.rows;
    if (const qint64* number = std::get_if<qint64>(&record.record)) {
        if (*number < 1 || *number > rows.size())
            fail(table.toString() + QStringLiteral(" has no record ") + QString::number(*number));
        return found.recordIDs[*number - 1];
    }
    const QString& name = std::get<QString>(record.record);
    std::optional<qsizetype> position;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i].isEmpty() && rows[i].first() == name) {
            if (position)
                fail(table.toString() + QStringLiteral(" has two records ") + name);
            position = i;
        }
    }
    if (!position)
        fail(table.toString() + QStringLiteral(" has no record ") + name);
    return found.recordIDs[*position];
}

QString TemplateBlueprint::fieldToken(QStringView table, qint64 column) const
{
    return QStringLiteral("{{field:") + UuidText::format(fieldID(table, column)) + QStringLiteral("}}");
}

FieldOptions TemplateBlueprint::fieldOptions(const Table& table, const TemplateFieldDeclaration& field) const
{
    if (!field.selectLabels.isEmpty())
        return templateSelectOptions(field.selectLabels);
    FieldOptions options;
    if (field.link) {
        const TemplateLinkDeclaration& link = *field.link;
        options.linkedRecord
            = LinkedRecordFieldOptions(tableID(link.targetTable), fieldID(link.targetTable, link.inverseColumn),
                link.count == TemplateLinkCount::several, fieldID(link.targetTable, link.displayColumn));
    } else if (field.lookup) {
        const TemplateFieldDeclaration& linkField = table.declaration.fields.value(field.lookup->linkColumn - 1, "");
        if (!linkField.link)
            fail(table.declaration.name + QStringLiteral(": lookup through a column that is no link"));
        options.lookup = LookupFieldOptions(fieldID(table.declaration.name, field.lookup->linkColumn),
            fieldID(linkField.link->targetTable, field.lookup->targetColumn));
    } else if (field.button) {
        options.button = ButtonFieldOptions(ButtonFieldAction::sendSMS, field.button->label, std::nullopt, {}, {}, {});
    }
    return options;
}

SpreadsheetSheet TemplateBlueprint::makeSheet(
    QStringView table, const QList<SheetView>& views, const std::optional<QUuid>& activeViewID) const
{
    const Table& found = this->table(table);
    QStringList columns;
    QMap<qint64, SheetColumnType> columnTypes;
    QMap<qint64, FieldOptions> options;
    for (qsizetype i = 0; i < found.declaration.fields.size(); ++i) {
        const TemplateFieldDeclaration& field = found.declaration.fields[i];
        columns.append(field.name);
        // Text is what a column without a stored type counts as; leave it unstored.
        if (field.type != SheetColumnType::text)
            columnTypes.insert(i + 1, field.type);
        FieldOptions fieldOptions = this->fieldOptions(found, field);
        if (!fieldOptions.isEmpty())
            options.insert(i + 1, std::move(fieldOptions));
    }
    return makeTemplateSheet(found.id, found.declaration.name, found.fieldIDs, found.recordIDs, columns, columnTypes,
        options, found.declaration.rows, views, activeViewID);
}

QList<SpreadsheetSheet> TemplateBlueprint::makeSheets() const
{
    QList<SpreadsheetSheet> sheets;
    for (const Table& table : m_tables)
        sheets.append(makeSheet(table.declaration.name));
    return sheets;
}

QList<TemplateLink> TemplateBlueprint::makeLinks(const QList<TemplateLinkGroup>& groups) const
{
    QList<TemplateLink> links;
    QSet<std::pair<QUuid, QUuid>> written;
    for (const TemplateLinkGroup& group : groups) {
        const Table& source = table(group.table);
        const TemplateFieldDeclaration& field = source.declaration.fields.value(group.column - 1, "");
        if (!field.link)
            fail(group.table + QStringLiteral(": links in a column that is no link"));
        for (const TemplateRecordLinks& recordLinks : group.links) {
            TemplateLink link { recordID(group.table, recordLinks.source), fieldID(group.table, group.column), {} };
            // One list per record and field: a second would replace the first.
            if (written.contains({ link.sourceRecordID, link.sourceFieldID }))
                fail(group.table + QStringLiteral(": two link lists for one record in column ")
                    + QString::number(group.column));
            written.insert({ link.sourceRecordID, link.sourceFieldID });
            for (const TemplateRecordReference& target : recordLinks.targets)
                link.targetRecordIDs.append(recordID(field.link->targetTable, target));
            links.append(std::move(link));
        }
    }
    return links;
}

} // namespace zavovoz
