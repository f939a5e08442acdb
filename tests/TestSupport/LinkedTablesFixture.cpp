/*
 * Builds the three tables in two passes, because their links refer to each other. First each sheet
 * gets its fields, record names and identifiers; then the constructor copies those ids into
 * members and uses them to set the link and lookup options. The links between records are not
 * stored in the sheets: recordLinks lists them and workbook passes them along with copies of the
 * tables.
 */
#include "TestSupport/LinkedTablesFixture.h"

#include "Model/Cell.h"
#include "Model/FieldOptions.h"

#include <QPair>

namespace zavovoz::testing {

namespace {

// Rows and columns count from 1 and row 1 is the header, so record i stands in row i + 2: "Apollo"
// (0) in row 2, "Zephyr" (1) in row 3. Only column 1 gets cells.
SpreadsheetSheet table(
    const QString& name, const QList<QPair<QString, SheetColumnType>>& fields, const QStringList& recordNames)
{
    SpreadsheetSheet sheet;
    sheet.setName(name);
    sheet.setUsesHeaderRow(true);
    sheet.setColumnCountHint(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        sheet.setFieldName(i + 1, fields.at(i).first);
        sheet.mutableColumnTypes().insert(i + 1, fields.at(i).second);
    }
    for (qsizetype i = 0; i < recordNames.size(); ++i)
        sheet.mutableCells().insert(CellAddress(i + 2, 1), Cell::fromRawValue(recordNames.at(i)));
    // Comes last, when all fields and records are in place: the constructor dereferences their ids
    // without checking.
    sheet.ensureStableIdentifiers();
    return sheet;
}

// Without an inverse the link is one-way. The target's column 1 is "Name" in each of these tables.
FieldOptions linkTo(const SpreadsheetSheet& target, std::optional<QUuid> inverse, bool allowsMultiple)
{
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(target.id(), inverse, allowsMultiple, target.fieldID(1));
    return options;
}

// linkField belongs to the table holding the lookup, targetField to the table that link leads to.
FieldOptions lookupOf(const QUuid& linkField, const QUuid& targetField)
{
    FieldOptions options;
    options.lookup = LookupFieldOptions(linkField, targetField);
    return options;
}

} // namespace

LinkedTablesFixture::LinkedTablesFixture()
{
    using Type = SheetColumnType;
    // The field order must match the column enums in the header: Owners is second, so owners is 2.
    projects = table(QStringLiteral("Projects"),
        { { QStringLiteral("Name"), Type::text }, { QStringLiteral("Owners"), Type::linkedRecord },
            { QStringLiteral("Owner team leads"), Type::lookup } },
        { QStringLiteral("Apollo"), QStringLiteral("Zephyr") });
    people = table(QStringLiteral("People"),
        { { QStringLiteral("Name"), Type::text }, { QStringLiteral("Projects"), Type::linkedRecord },
            { QStringLiteral("Team"), Type::linkedRecord }, { QStringLiteral("Team lead"), Type::lookup } },
        { QStringLiteral("Ana"), QStringLiteral("Bo"), QStringLiteral("Cy") });
    teams = table(QStringLiteral("Teams"),
        { { QStringLiteral("Name"), Type::text }, { QStringLiteral("Lead"), Type::linkedRecord } },
        { QStringLiteral("Red"), QStringLiteral("Blue") });

    apollo = *projects.recordID(2);
    zephyr = *projects.recordID(3);
    ana = *people.recordID(2);
    bo = *people.recordID(3);
    cy = *people.recordID(4);
    red = *teams.recordID(2);
    blue = *teams.recordID(3);
    ownersField = *projects.fieldID(owners);
    ownerTeamLeadsField = *projects.fieldID(ownerTeamLeads);
    personNameField = *people.fieldID(personName);
    personProjectsField = *people.fieldID(personProjects);
    teamField = *people.fieldID(team);
    teamLeadField = *people.fieldID(teamLead);
    teamNameField = *teams.fieldID(teamName);
    leadField = *teams.fieldID(lead);

    projects.mutableFieldOptions().insert(owners, linkTo(people, personProjectsField, true));
    // Reads through Owners to Team lead, itself a lookup through Team to Lead. For Apollo that is
    // Ana, then Red, whose Lead no link fills until a test adds one.
    projects.mutableFieldOptions().insert(ownerTeamLeads, lookupOf(ownersField, teamLeadField));
    people.mutableFieldOptions().insert(personProjects, linkTo(projects, ownersField, true));
    people.mutableFieldOptions().insert(team, linkTo(teams, std::nullopt, false));
    people.mutableFieldOptions().insert(teamLead, lookupOf(teamField, leadField));
    teams.mutableFieldOptions().insert(lead, linkTo(people, std::nullopt, false));
}

QList<WorkbookRecordLink> LinkedTablesFixture::recordLinks(Mirroring mirroring) const
{
    QList<WorkbookRecordLink> links
        = { WorkbookRecordLink { apollo, ownersField, { ana } }, WorkbookRecordLink { ana, teamField, { red } } };
    // Only Owners has an entry to mirror; Team has no inverse, so bothSides gives three links, not
    // four.
    if (mirroring == Mirroring::bothSides)
        links.append(WorkbookRecordLink { ana, personProjectsField, { apollo } });
    return links;
}

// Takes the public tables as they are at the call, so change them before it.
Workbook LinkedTablesFixture::workbook(Mirroring mirroring) const
{
    return Workbook(1, QStringLiteral("Linked work"), { projects, people, teams }, 0, {}, recordLinks(mirroring));
}

// An unknown table or record gives an empty text rather than a failure, so a check for emptiness
// also passes with a wrong id.
QString LinkedTablesFixture::text(const Workbook& workbook, const QUuid& tableID, const QUuid& recordID, qint64 column)
{
    const std::optional<qsizetype> index = workbook.indexOfSheet(tableID);
    if (!index)
        return QString();
    const SpreadsheetSheet& sheet = workbook.sheets().at(*index);
    const std::optional<qint64> row = sheet.rowForRecordID(recordID);
    return row ? sheet.displayValue(*row, column) : QString();
}

} // namespace zavovoz::testing
