/*
 * Checks how an import answer is decoded from JSON and then converted into a workbook, link
 * replacements and warnings. Most tests start from fullResponse(), one large answer whose tables
 * each bring out different rules, and pass it through decode(). Tests of bad or sparse input
 * change a copy of that JSON first, while the conversion tests hand the decoded response to
 * GoogleSheetsImportResult. Many expected numbers, such as columns, cells and log counts, are
 * derived from fullResponse(), so a change there has to be followed through the tests below.
 */
#include "ImportExport/GoogleSheets/GoogleSheetsImportResult.h"
#include "ImportExport/SelectOptionLabels.h"
#include "Model/ModelDecodingError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

// Fixed identifiers let the tests tell an id kept from the answer from one made during conversion.
const QUuid peopleTable("{11111111-1111-4111-8111-111111111111}");
const QUuid nameField("{22222222-2222-4222-8222-222222222222}");
const QUuid teamField("{33333333-3333-4333-8333-333333333333}");
const QUuid teamsTable("{44444444-4444-4444-8444-444444444444}");
const QUuid teamNameField("{55555555-5555-4555-8555-555555555555}");
const QUuid adaRecord("{66666666-6666-4666-8666-666666666666}");
// Only the link entry names this record; the "Teams" table in the answer has no records. The link
// is expected to come through all the same.
const QUuid coreRecord("{77777777-7777-4777-8777-777777777777}");

QString text(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

// Two linked tables, a table of 40 records and one without fields: every conversion rule in
// one answer.
QJsonObject fullResponse()
{
    // The order matters: the tests address these eleven fields by column number, starting at 1.
    // "Stage" is column 2, "Team" is column 6 and the field with the empty name is column 11.
    const QJsonArray peopleFields {
        QJsonObject { { "id", text(nameField) }, { "name", "Name" }, { "type", "text" } },
        QJsonObject { { "name", "Stage" }, { "type", "singleSelect" },
            { "options", QJsonArray { "Lead", " lead ", "", "Won", "WON", "  Lost" } } },
        QJsonObject { { "name", "Tags" }, { "type", "multiSelect" } },
        QJsonObject { { "name", "Total" }, { "type", "rollup" }, { "options", QJsonArray { "x" } } },
        QJsonObject { { "name", "Score" }, { "type", "Number" } },
        QJsonObject { { "id", text(teamField) }, { "name", "Team" }, { "type", "linkedRecord" },
            { "linkedRecord",
                QJsonObject { { "targetTableId", text(teamsTable) }, { "displayFieldId", text(teamNameField) },
                    { "allowsMultiple", true } } } },
        QJsonObject { { "name", "Team name" }, { "type", "lookup" },
            { "lookup",
                QJsonObject { { "linkedFieldId", text(teamField) }, { "targetFieldId", text(teamNameField) } } } },
        QJsonObject { { "name", "Orphan link" }, { "type", "linkedRecord" } },
        QJsonObject { { "name", "=SUM(1)" }, { "type", "text" } },
        QJsonObject { { "name", "42" }, { "type", "number" } },
        QJsonObject { { "name", "" }, { "type", "text" } },
    };
    // The first record mixes padded, blank, formula and number texts, and has a cell for a field
    // "Unknown" that the table does not define. Neither the blank "Stage" nor "Unknown" becomes a
    // cell in the workbook.
    const QJsonArray peopleRecords {
        QJsonObject { { "id", text(adaRecord) },
            { "cells",
                QJsonObject { { "Name", "  Ada  " }, { "Score", " 12.5 " }, { "Total", "=B2*2" }, { "Stage", "   " },
                    { "Team", "Core" }, { "Unknown", "ignored" }, { "42", "inf" } } } },
        QJsonObject { { "cells", QJsonObject { { "Name", "Grace" }, { "Score", "0x1p3" } } } },
    };
    // Forty records are more than the 31 record rows a small table is padded to, so this table
    // shows the row count growing with its data.
    QJsonArray manyRecords;
    for (int i = 0; i < 40; ++i)
        manyRecords.append(QJsonObject { { "cells", QJsonObject { { "N", QString::number(i) } } } });
    // Only the first two tables carry an id, so "Many" and "Empty" depend on ids made during
    // conversion.
    const QJsonArray tables {
        QJsonObject { { "id", text(peopleTable) }, { "name", " People " }, { "fields", peopleFields },
            { "records", peopleRecords } },
        QJsonObject { { "id", text(teamsTable) }, { "name", "Teams" },
            { "fields",
                QJsonArray { QJsonObject { { "id", text(teamNameField) }, { "name", "Name" }, { "type", "text" } } } },
            { "records", QJsonArray {} } },
        QJsonObject { { "name", "Many" },
            { "fields", QJsonArray { QJsonObject { { "name", "N" }, { "type", "number" } } } },
            { "records", manyRecords } },
        QJsonObject { { "name", "Empty" }, { "fields", QJsonArray {} }, { "records", QJsonArray {} } },
    };
    const QJsonObject project { { "name", "CRM import" }, { "tables", tables },
        { "links",
            QJsonArray { QJsonObject { { "sourceRecordId", text(adaRecord) }, { "sourceFieldId", text(teamField) },
                { "targetRecordIds", QJsonArray { text(coreRecord) } } } } },
        { "warnings",
            QJsonArray { QJsonObject { { "code", "formula_dropped" }, { "message", "A formula was kept as text." },
                { "tableId", text(peopleTable) }, { "formula", "=QUERY(A:A)" } } } } };
    return QJsonObject { { "source", QJsonObject { { "type", "google_sheets" }, { "spreadsheetId", "abc" } } },
        { "project", project } };
}

GoogleSheetsImportResponse decode(const QJsonObject& json)
{
    // Goes through JSON text, because fromJson() takes bytes and must do its own parsing.
    return GoogleSheetsImportResponse::fromJson(QJsonDocument(json).toJson());
}

// Reads the select list without checking that it is there, so callers pass only the options of
// select columns. Along the way it checks that each option got an id and no colour.
QStringList labels(const FieldOptions& options)
{
    QStringList texts;
    for (const SelectOption& option : options.select->options) {
        EXPECT_FALSE(option.id.isNull());
        EXPECT_FALSE(option.colorID.has_value());
        texts.append(option.label);
    }
    return texts;
}

TEST(GoogleSheetsImportResultTest, ConvertsAFullResponseIntoTablesLinksAndWarnings)
{
    const GoogleSheetsImportResult result(decode(fullResponse()));
    const Workbook& workbook = result.workbook;
    EXPECT_EQ(workbook.name(), "CRM import");
    EXPECT_EQ(workbook.activeSheetIndex(), 0);
    // The conversion does not put links into the workbook; it hands them over separately as
    // linkReplacements, checked further down.
    EXPECT_TRUE(workbook.recordLinks().isEmpty());
    ASSERT_EQ(workbook.sheets().size(), 4);

    const SpreadsheetSheet& people = workbook.sheets().at(0);
    EXPECT_EQ(people.id(), peopleTable);
    // Table names keep their outer spaces, unlike the cell values and option labels, which are
    // trimmed.
    EXPECT_EQ(people.name(), " People ");
    EXPECT_TRUE(people.usesHeaderRow());
    // Two records and a header row need 3 rows, but a sheet gets at least 32. "Many" needs 41 and
    // so goes past that minimum.
    EXPECT_EQ(people.rowCountHint(), 32);
    EXPECT_EQ(people.columnCountHint(), 11);
    ASSERT_EQ(people.views().size(), 1);
    EXPECT_EQ(people.activeViewID(), people.views().first().id);
    EXPECT_EQ(people.fieldIDs().size(), 11);
    EXPECT_EQ(people.fieldIDs().at(0), nameField);
    EXPECT_EQ(people.fieldIDs().at(5), teamField);
    // The 32 rows less the header row: 2 records from the answer and 29 padding rows, each with
    // its own id.
    ASSERT_EQ(people.recordIDs().size(), 31);
    EXPECT_EQ(people.recordIDs().at(0), adaRecord);

    // Column types: exact names only, rollup and a wrongly cased name as text.
    const QList<SheetColumnType> types { SheetColumnType::text, SheetColumnType::singleSelect,
        SheetColumnType::multiSelect, SheetColumnType::text, SheetColumnType::text, SheetColumnType::linkedRecord,
        SheetColumnType::lookup, SheetColumnType::linkedRecord, SheetColumnType::text, SheetColumnType::number,
        SheetColumnType::text };
    // The columns are numbered from 1 and the list from 0. The fallback is date, which the list
    // does not contain, so a column without a type fails instead of matching by chance.
    for (qsizetype c = 0; c < types.size(); ++c)
        EXPECT_EQ(people.columnTypes().value(c + 1, SheetColumnType::date), types.at(c)) << "column " << c + 1;

    // Options: unique trimmed labels, an empty select list, link and lookup options, and none
    // for the rollup, the wrongly cased type and the link field without its options.
    EXPECT_EQ(labels(people.fieldOptions().value(2)), QStringList({ "Lead", "Won", "Lost" }));
    // "Tags" came without options and still has a select list, just an empty one.
    EXPECT_TRUE(labels(people.fieldOptions().value(3)).isEmpty());
    EXPECT_FALSE(people.fieldOptions().contains(4));
    EXPECT_FALSE(people.fieldOptions().contains(5));
    EXPECT_FALSE(people.fieldOptions().contains(8));
    const FieldOptions link = people.fieldOptions().value(6);
    // Comparing the whole object also shows that the other kinds of options are unset.
    EXPECT_EQ(link,
        FieldOptions(LinkedRecordFieldOptions(teamsTable, std::nullopt, true, teamNameField), std::nullopt,
            std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(people.fieldOptions().value(7),
        FieldOptions(
            std::nullopt, LookupFieldOptions(teamField, teamNameField), std::nullopt, std::nullopt, std::nullopt));

    // Header cells take the cell type rule; record values are trimmed and typed.
    const struct {
        qint64 row, column;
        const char* raw;
        CellType type;
    } cells[] = {
        { 1, 1, "Name", CellType::text },
        { 1, 9, "=SUM(1)", CellType::formula },
        { 1, 10, "42", CellType::number },
        { 1, 11, "", CellType::empty },
        { 2, 1, "Ada", CellType::text },
        { 2, 5, "12.5", CellType::number },
        { 2, 4, "=B2*2", CellType::formula },
        { 2, 6, "Core", CellType::text },
        { 2, 10, "inf", CellType::number },
        { 3, 1, "Grace", CellType::text },
        { 3, 5, "0x1p3", CellType::number },
    };
    // The cell type follows the text and not the column: "12.5" is a number in column 5, which is
    // a text column, and "=B2*2" is a formula in column 4. The texts "inf" and "0x1p3" count as
    // numbers too.
    for (const auto& expected : cells) {
        const Cell* cell = people.cells().cell(CellAddress(expected.row, expected.column));
        ASSERT_NE(cell, nullptr) << expected.row << "," << expected.column;
        EXPECT_EQ(cell->rawValue, expected.raw);
        EXPECT_EQ(cell->type, expected.type) << expected.raw;
        // This holds for formulas as well, since the conversion stores them without working them
        // out.
        EXPECT_FALSE(cell->computedValue().has_value());
    }
    EXPECT_FALSE(people.cells().contains(CellAddress(2, 2))) << "a blank value gives no cell";
    // Eleven header cells, among them the empty one for the field without a name, then five cells
    // for Ada and two for Grace.
    EXPECT_EQ(people.cells().size(), 11 + 5 + 2);

    const SpreadsheetSheet& many = workbook.sheets().at(2);
    EXPECT_EQ(many.rowCountHint(), 41);
    EXPECT_EQ(many.recordIDs().size(), 40);
    const SpreadsheetSheet& empty = workbook.sheets().at(3);
    // A table without fields still gets one column with an id, but no header cell, so its cell
    // store stays empty.
    EXPECT_EQ(empty.columnCountHint(), 1);
    EXPECT_EQ(empty.fieldIDs().size(), 1);
    EXPECT_TRUE(empty.cells().isEmpty());

    ASSERT_EQ(result.linkReplacements.size(), 1);
    EXPECT_EQ(result.linkReplacements.first(), (LinkedRecordReplacement { adaRecord, teamField, { coreRecord } }));
    ASSERT_EQ(result.warnings.size(), 1);
    EXPECT_EQ(result.warnings.first().code, "formula_dropped");
    EXPECT_EQ(result.warnings.first().tableId, peopleTable);
    EXPECT_EQ(result.warnings.first().formula, "=QUERY(A:A)");
    EXPECT_FALSE(result.warnings.first().recordId.has_value());
}

TEST(GoogleSheetsImportResultTest, MissingIdentifiersAreFreshOnEveryConversion)
{
    // Decoded once and converted twice, so ids that differ below must come from the conversion and
    // not from the decoding.
    const GoogleSheetsImportResponse response = decode(fullResponse());
    const GoogleSheetsImportResult first(response);
    const GoogleSheetsImportResult second(response);
    // Table 2 is "Many", which has no ids at all for its table, field or records.
    const SpreadsheetSheet& a = first.workbook.sheets().at(2);
    const SpreadsheetSheet& b = second.workbook.sheets().at(2);
    EXPECT_NE(a.id(), b.id());
    EXPECT_NE(a.fieldIDs().first(), b.fieldIDs().first());
    EXPECT_NE(a.recordIDs().first(), b.recordIDs().first());
    // Ada's record has an id in the answer, so both conversions must keep the same one.
    EXPECT_EQ(first.workbook.sheets().at(0).recordIDs().first(), second.workbook.sheets().at(0).recordIDs().first());
}

TEST(GoogleSheetsImportResultTest, AnAnswerWithoutTablesLinksOrWarningsGivesTheDefaultTable)
{
    QJsonObject json = fullResponse();
    // Links are null and warnings are left out, and both count as an empty list. The source stays
    // in place because decoding fails without it.
    json["project"] = QJsonObject { { "name", "Bare" }, { "tables", QJsonArray {} }, { "links", QJsonValue::Null } };
    const GoogleSheetsImportResult result(decode(json));
    // No tables in the answer still gives a workbook with one sheet, never an empty one.
    EXPECT_EQ(result.workbook.sheets().size(), 1);
    EXPECT_TRUE(result.linkReplacements.isEmpty());
    EXPECT_TRUE(result.warnings.isEmpty());
}

TEST(GoogleSheetsImportResultTest, DecodingFailsAsAWhole)
{
    // Sets one key of the first people field, "Name". The Qt JSON getters return copies, so each
    // changed level has to be written back into its parent, from the field out to the root; a
    // skipped step would leave the answer valid and the case would not throw.
    const auto withPeopleField = [](const char* key, const QJsonValue& value) {
        QJsonObject json = fullResponse();
        QJsonObject project = json["project"].toObject();
        QJsonArray tables = project["tables"].toArray();
        QJsonObject people = tables[0].toObject();
        QJsonArray fields = people["fields"].toArray();
        QJsonObject field = fields[0].toObject();
        field[key] = value;
        fields[0] = field;
        people["fields"] = fields;
        tables[0] = people;
        project["tables"] = tables;
        json["project"] = project;
        return json;
    };
    // Replaces all people records with a single one holding the given cells, writing the levels
    // back in the same way.
    const auto withFirstRecordCells = [](const QJsonObject& cells) {
        QJsonObject json = fullResponse();
        QJsonObject project = json["project"].toObject();
        QJsonArray tables = project["tables"].toArray();
        QJsonObject people = tables[0].toObject();
        people["records"] = QJsonArray { QJsonObject { { "cells", cells } } };
        tables[0] = people;
        project["tables"] = tables;
        json["project"] = project;
        return json;
    };
    QJsonObject noSource = fullResponse();
    noSource.remove("source");
    // Each case spoils one spot in an otherwise valid answer, and the whole decoding must throw.
    // Nothing is converted on the way: the number 3 is not accepted as the text "3", and a null
    // name is not taken as an empty one. The bad options and link options sit on a field of type
    // text, so they are checked whatever the type.
    const struct {
        const char* name;
        QJsonObject json;
    } cases[] = {
        { "a cell value that is a number", withFirstRecordCells(QJsonObject { { "Name", 3 } }) },
        { "an identifier that is not a UUID", withPeopleField("id", "not-a-uuid") },
        { "a field name that is null", withPeopleField("name", QJsonValue::Null) },
        { "a type that is not text", withPeopleField("type", 7) },
        { "options that are not texts", withPeopleField("options", QJsonArray { 1 }) },
        { "link options without their flag",
            withPeopleField("linkedRecord", QJsonObject { { "targetTableId", text(teamsTable) } }) },
        { "no source", noSource },
    };
    for (const auto& testCase : cases)
        EXPECT_THROW(decode(testCase.json), ModelDecodingError) << testCase.name;
    EXPECT_THROW(GoogleSheetsImportResponse::fromJson("not json"), ModelDecodingError);
    // Well-formed JSON, but with an array at the root where an object is needed.
    EXPECT_THROW(GoogleSheetsImportResponse::fromJson("[]"), ModelDecodingError);
}

TEST(GoogleSheetsImportResultTest, UniqueOptionLabels)
{
    // Labels are trimmed, blanks dropped, and of labels that differ only in case the first one
    // stays, with its spelling and place. In the first case "B" falls to "b" and " a " to "a",
    // which leaves b, a, c. Case is ignored for accented letters too, but the accent itself
    // counts, so "Eclair" stays beside "Éclair".
    const struct {
        QStringList given;
        QStringList kept;
    } cases[] = {
        { { "b", "a", "B", " a ", "", "  ", "c" }, { "b", "a", "c" } },
        { { "Éclair", "éCLAIR", "Eclair" }, { "Éclair", "Eclair" } },
        { { "\n Ünïcode\t", "ünïcode" }, { "Ünïcode" } },
        { {}, {} },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(SelectOptionLabels::uniqueOptionLabels(testCase.given), testCase.kept)
            << testCase.given.join(QLatin1Char('|')).toStdString();
}

TEST(GoogleSheetsImportResultTest, LinkFieldsBecomeTextKeepingTheirCells)
{
    const GoogleSheetsImportResult result(decode(fullResponse()));
    const Workbook converted = GoogleSheetsImportResult::convertingLinkFieldsToText(result.workbook);
    for (const SpreadsheetSheet& sheet : converted.sheets()) {
        // Covers every column of every sheet, including the link field in column 8 that has no
        // options.
        for (auto it = sheet.columnTypes().begin(); it != sheet.columnTypes().end(); ++it) {
            EXPECT_NE(it.value(), SheetColumnType::linkedRecord);
            EXPECT_NE(it.value(), SheetColumnType::lookup);
        }
    }
    const SpreadsheetSheet& people = converted.sheets().at(0);
    EXPECT_EQ(people.columnTypes().value(6), SheetColumnType::text);
    // The options have to go together with the type, as a text column has no use for a link or
    // lookup target.
    EXPECT_FALSE(people.fieldOptions().contains(6));
    EXPECT_FALSE(people.fieldOptions().contains(7));
    EXPECT_TRUE(people.fieldOptions().contains(2)) << "other options stay";
    // The text that stood in the link column is kept, so the user still sees "Core" after the
    // change.
    EXPECT_EQ(people.cells().value(CellAddress(2, 6)).rawValue, "Core");
    // Same ids in the same order, so whatever refers to a field by its id still finds it.
    EXPECT_EQ(people.fieldIDs(), result.workbook.sheets().at(0).fieldIDs());
}

TEST(GoogleSheetsImportResultTest, SummaryLinesCountWhatEachSideHolds)
{
    GoogleSheetsImportResponse response = decode(fullResponse());
    // Fields are 11 + 1 + 1 + 0 and records 2 + 0 + 40 + 0. The 49 cells are 7 for Ada, 2 for
    // Grace and 40 in "Many": on this side the blank "Stage" and the unmatched "Unknown" still
    // count, as the values are neither trimmed nor matched to fields. The request id reads
    // "missing" because the body does not carry one.
    EXPECT_EQ(response.logSummary(),
        "api_request_id=missing project=\"CRM import\" tables=4 fields=13 records=42 non_empty_cells=49 links=1 "
        "warnings=1");
    response.apiRequestID = QStringLiteral("req-7");
    EXPECT_TRUE(response.logSummary().startsWith("api_request_id=req-7 "));

    // The workbook's side counts identifiers (padding rows and the field-less table's one
    // field included) and only the non-blank cells below the header row.
    const GoogleSheetsImportResult result(response);
    // Fields are 11 + 1 + 1 + 1. Records are 31 + 31 + 40 + 31, since the three small tables are
    // padded to 31 record rows. Cells are 7 + 40, two fewer than in the answer, because "Stage"
    // and "Unknown" gave none.
    EXPECT_EQ(GoogleSheetsImportResult::importLogSummary(result.workbook),
        "project=\"CRM import\" tables=4 fields=14 records=133 non_empty_cells=47");
}

} // namespace
} // namespace zavovoz::testing
