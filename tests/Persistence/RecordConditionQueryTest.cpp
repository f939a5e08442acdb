/*
 * Builds a small project file of nine records and checks that conditions pick the same records
 * whether they are run as queries on the file or evaluated over a loaded workbook. SetUp fills the
 * tables through the project helper and then loads the workbook, so the file and the in-memory
 * copy start out equal. Most tests hand conditions to bothRoads, which runs both ways, compares
 * them and returns row positions to check against hand-worked lists. A test that changes the file
 * must load the workbook again before it calls bothRoads, because the copy does not follow later
 * writes. The last two tests look at the file side alone, for record order and for opening by
 * project ID.
 */
#include "WindowTestProject.h"

#include "TestSupport/ScopedTimeZone.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/ProjectRepositoryError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zavovoz;
using zavovoz::testing::WindowTestProject;

namespace {

using Op = ViewFilterOperation;

// A table with a field of each kind conditions compare, and records whose texts hold LIKE
// wildcards, letters that fold, numbers that order differently as text, and one record
// without data (row 7).
//    Name      Amount  Due          Done     Mail
// 0  50%       9       2024-05-01   yes      a_b@x.org
// 1  5000      10      5/1/2024     TRUE     axb@x.org
// 2  a_b       abc     2024-04-30   maybe
// 3  axb       -3      never        0
// 4  ÉMILE     2.5                  no       A\B@x.org
// 5    done    1e1     2024-05-02   checked  a\b@x.org
// 6  Emile
// 7
// 8  a\b       100     2024-05-01T18:30:00Z
class RecordConditionQueryTest : public ::testing::Test {
protected:
    // The date cases name days of UTC.
    zavovoz::testing::ScopedTimeZone zone { "UTC" };
    void SetUp() override
    {
        table = project.addTable(QStringLiteral("Tasks"));
        other = project.addTable(QStringLiteral("Other"));
        // The tests address these fields by index, 0 for Name up to 4 for Mail, and the cell texts
        // below are in the same order, so a new field belongs at the end.
        fields = {
            project.addField(table, QStringLiteral("Name"), SheetColumnType::text),
            project.addField(table, QStringLiteral("Amount"), SheetColumnType::number),
            project.addField(table, QStringLiteral("Due"), SheetColumnType::date),
            project.addField(table, QStringLiteral("Done"), SheetColumnType::boolean),
            project.addField(table, QStringLiteral("Mail"), SheetColumnType::email),
        };
        // Kept out of the fields list so that the loop below writes no cell for it; its value
        // comes from the creation time given to addRecord.
        created = project.addField(table, QStringLiteral("Created"), SheetColumnType::createdAt);
        otherField = project.addField(other, QStringLiteral("Name"), SheetColumnType::text);
        const QList<QStringList> rows {
            { "50%", "9", "2024-05-01", "yes", "a_b@x.org" },
            { "5000", "10", "5/1/2024", "TRUE", "axb@x.org" },
            { "a_b", "abc", "2024-04-30", "maybe", "" },
            { "axb", "-3", "never", "0", "" },
            { "ÉMILE", "2.5", "", "no", "A\\B@x.org" },
            { "  done ", "1e1", "2024-05-02", "checked", "a\\b@x.org" },
            { "Emile", "", "", "", "" },
            { "", "", "", "", "" },
            { "a\\b", "100", "2024-05-01T18:30:00Z", "", "" },
        };
        for (qsizetype r = 0; r < rows.size(); ++r) {
            // Each row is created one day after the one before, at one second past midnight UTC:
            // row 0 on 1970-01-01, row 2 at 172,801,000 ms on 1970-01-03. Conditions on the
            // created field can therefore single out rows by day.
            const QUuid record = project.addRecord(table, 1000 + r * 86'400'000, 2000);
            records.append(record);
            // An empty text writes no cell at all, which is how row 7 ends up as a record without
            // data.
            for (qsizetype f = 0; f < fields.size(); ++f)
                if (!rows[r][f].isEmpty())
                    project.setCell(record, fields[f], rows[r][f]);
        }
        // Loaded last, once every cell is written; an earlier load would leave the in-memory side
        // short of rows.
        workbook = project.repository().loadWorkbook(project.projectID());
    }

    static AutomationConditionRule condition(const QUuid& field, Op operation, const QString& value)
    {
        return AutomationConditionRule { QUuid::createUuid(), field, operation, value };
    }

    // Keeps the order of the ids, so comparing two results also compares their order. An id that
    // is not in records shows up as -1 instead of being dropped.
    QList<int> positions(const QList<QUuid>& ids) const
    {
        QList<int> found;
        for (const QUuid& id : ids)
            found.append(int(records.indexOf(id)));
        return found;
    }

    // The records both roads give, as positions; fails where they differ.
    QList<int> bothRoads(const QList<AutomationConditionRule>& conditions)
    {
        const QList<QUuid> fromFile
            = RecordConditionQuery::queryRecordIDsMatchingConditions(table, conditions, project.connection());
        const QList<QUuid> inMemory = RecordConditionQuery::matchingRecordIDs(conditions, table, workbook);
        // A non-fatal check, since GoogleTest's fatal ones cannot be used in a function that
        // returns a value. After a mismatch the caller still gets the file's answer and goes on to
        // its next case.
        EXPECT_EQ(positions(inMemory), positions(fromFile));
        return positions(fromFile);
    }

    WindowTestProject project;
    QUuid table;
    QUuid other;
    QList<QUuid> fields;
    QUuid created;
    QUuid otherField;
    QList<QUuid> records;
    // A snapshot of the file as of the last loadWorkbook call.
    Workbook workbook;
};

} // namespace

TEST_F(RecordConditionQueryTest, EveryOperationOnEveryFieldKindPicksTheSameRecordsInTheFileAndInMemory)
{
    const QList<QPair<QUuid, QStringList>> values {
        { fields[0], { "50%", "%", "a_b", "_", "a\\b", "\\", "émile", "emile", "DONE", "axb", "" } },
        { fields[1], { "10", "9", "abc", "1,5", "" } },
        { fields[2], { "2024-05-01", "5/1/2024", "2024-05-01T18:30:00Z", "never", "" } },
        { fields[3], { "true", "no", "maybe", "" } },
        { fields[4], { "a_b@x.org", "%x.org", "a\\b@x.org", "\\" } },
        { created, { "1970-01-01", "1970-01-03", "x" } },
    };
    for (const auto& [field, texts] : values)
        for (const Op operation : allViewFilterOperations())
            for (const QString& text : texts) {
                // Names the combination in a failure message, as the check itself sits in
                // bothRoads and would look alike for each of them. The created field prints as -1
                // because it is not in fields.
                SCOPED_TRACE(QStringLiteral("field %1 %2 '%3'")
                                 .arg(fields.indexOf(field))
                                 .arg(rawValue(operation), text)
                                 .toStdString());
                bothRoads({ condition(field, operation, text) });
            }
    // Several conditions hold together.
    EXPECT_EQ(bothRoads({ condition(fields[0], Op::contains, "a"), condition(fields[1], Op::lessThan, "0") }),
        QList<int>({ 3 }));
}

TEST_F(RecordConditionQueryTest, SeveralConditionsInAnyOrderPickTheSameRecordsInTheFileAndInMemory)
{
    // Conditions that only a passing cell meets narrow each other; the others (the empty text
    // passes them, or they read no cell) are tested on every record.
    const QList<AutomationConditionRule> singles {
        condition(fields[0], Op::contains, "a"),
        condition(fields[0], Op::equals, "émile"),
        condition(fields[0], Op::notContains, "b"),
        condition(fields[1], Op::greaterThan, "2"),
        condition(fields[1], Op::lessThanOrEqual, "abc"),
        condition(fields[1], Op::isEmpty, ""),
        condition(fields[2], Op::equals, "2024-05-01"),
        condition(fields[3], Op::isNotEmpty, ""),
        condition(fields[4], Op::notEquals, "axb@x.org"),
        condition(created, Op::greaterThan, "1970-01-02"),
    };
    // Ten conditions give 100 ordered pairs, so each pair runs both ways round and each condition
    // also meets itself.
    for (const AutomationConditionRule& first : singles)
        for (const AutomationConditionRule& second : singles) {
            SCOPED_TRACE(QStringLiteral("%1 '%2' and %3 '%4'")
                             .arg(rawValue(first.operation), first.value, rawValue(second.operation), second.value)
                             .toStdString());
            bothRoads({ first, second });
            // The third condition, Amount greater than 2, goes last here; it is picked by
            // position, so inserting an entry above it in singles changes what is tested.
            bothRoads({ first, second, singles.at(3) });
        }
    // Amount above 2 keeps rows 0, 1, 2, 4, 5 and 8, with "abc" counted as greater; a name
    // containing "a" leaves 2 and 8; row 8 has no Done cell, so only row 2 stays.
    EXPECT_EQ(bothRoads({ singles.at(3), singles.at(0), singles.at(7) }), QList<int>({ 2 }));
}

TEST_F(RecordConditionQueryTest, ARecordWhoseCellsWereWrittenApartMeetsConditionsOnBoth)
{
    // Row 6's amount and done cells are written after every other row's cells, far from its name.
    project.setCell(records[6], fields[1], "7");
    project.setCell(records[6], fields[3], "yes");
    workbook = project.repository().loadWorkbook(project.projectID());
    const auto name = condition(fields[0], Op::equals, "emile");
    const auto amount = condition(fields[1], Op::greaterThan, "5");
    const auto done = condition(fields[3], Op::equals, "yes");
    // Row 4 has the same folded name, but its amount of 2.5 fails, which leaves row 6.
    EXPECT_EQ(bothRoads({ name, amount }), QList<int>({ 6 }));
    EXPECT_EQ(bothRoads({ amount, done, name }), QList<int>({ 6 }));
    // Rows 2 and 8 pass on amount as well, but "maybe" is not a yes and row 8 has no Done cell.
    EXPECT_EQ(bothRoads({ amount, done }), QList<int>({ 0, 1, 5, 6 }));
}

TEST_F(RecordConditionQueryTest, NumbersAndFlagsAgreeWithTheRuleWhereverTheirTypedCopyStandsIn)
{
    // Number and flag ranges read their field's typed index; the rule itself decides only for
    // cells without a typed copy. Cells that test where the two could part: texts that read
    // as no number, NaN (stored without a copy), infinities, hexadecimal, a copy missing as in
    // a file written before the field held numbers, and a deleted cell.
    const QList<QStringList> extra {
        { "nan", "nan", "" },
        { "inf", "inf", "true" },
        { "-inf", "-inf", "n" },
        { "hex", "0x10", "1" },
        { "zero", "-0", "unchecked" },
        { "uncopied", "42", "yes" },
        { "deleted", "500", "yes" },
        { "text", "1 000", "yess" },
    };
    // These rows take positions 9 to 16 in the order listed, so "uncopied" is 14 and "deleted" is
    // 15, the numbers used below.
    for (const QStringList& row : extra) {
        const QUuid record = project.addRecord(table, 5000, 5000);
        records.append(record);
        project.setCell(record, fields[0], row[0]);
        project.setCell(record, fields[1], row[1]);
        if (!row[2].isEmpty())
            project.setCell(record, fields[3], row[2]);
    }
    // The values must stay in this order, record then field, to match the two placeholders in each
    // statement below.
    const auto cellOf = [&](qsizetype record, int field) {
        return QList<SqlValue> { SqlValue::uuid(records[record]), SqlValue::uuid(fields[field]) };
    };
    // Only the typed copy goes; the cell's text is still "42", and both roads must still find it
    // by that text.
    project.connection().execute(
        QStringLiteral("UPDATE cells SET typed_number = NULL WHERE record_id = ? AND field_id = ?"), cellOf(14, 1));
    project.connection().execute(
        QStringLiteral("UPDATE cells SET typed_bool = NULL WHERE record_id = ? AND field_id = ?"), cellOf(14, 3));
    // Row 15 loses its amount and flag but keeps its name cell, so it remains a record with data
    // and can still meet isEmpty on those two fields.
    for (const int field : { 1, 3 })
        project.connection().execute(
            QStringLiteral("UPDATE cells SET deleted_at = 1 WHERE record_id = ? AND field_id = ?"), cellOf(15, field));
    // Without this the in-memory side would know neither the eight added records nor the changes
    // made directly in SQL.
    workbook = project.repository().loadWorkbook(project.projectID());

    const QList<QPair<int, QStringList>> values {
        { 1, { "10", "42", "-0", "0x10", "16", "inf", "-inf", "nan", "1e1", "500", " 7 ", "abc", "1 000" } },
        { 3, { "yes", "no", "1", "0", "checked", "maybe" } },
    };
    for (const auto& [field, texts] : values)
        for (const Op operation : allViewFilterOperations())
            for (const QString& text : texts) {
                SCOPED_TRACE(
                    QStringLiteral("field %1 %2 '%3'").arg(field).arg(rawValue(operation), text).toStdString());
                bothRoads({ condition(fields[field], operation, text) });
                // Narrowed by an earlier condition, each record's own cell is tested.
                bothRoads({ condition(fields[0], Op::isNotEmpty, ""), condition(fields[field], operation, text) });
                // Unlike the condition before, this one drops rows, keeping among others 12 to 16,
                // so the uncopied and the deleted cells are also tested within a narrowed set.
                bothRoads({ condition(fields[0], Op::contains, "e"), condition(fields[field], operation, text) });
            }
    // A text that reads as no number orders after the numbers, as does NaN.
    EXPECT_EQ(bothRoads({ condition(fields[1], Op::greaterThan, "41") }), QList<int>({ 2, 8, 9, 10, 14 }));
    // Row 14 has no typed number any more, so this match has to come from its text.
    EXPECT_EQ(bothRoads({ condition(fields[1], Op::equals, "42") }), QList<int>({ 14 }));
    // "TRUE", "checked", "true" and "1" all count as yes, "yess" does not, and row 15's "yes" is
    // deleted.
    EXPECT_EQ(bothRoads({ condition(fields[3], Op::equals, "yes") }), QList<int>({ 0, 1, 5, 10, 12, 14 }));
}

TEST_F(RecordConditionQueryTest, ConditionsMatchTextLiterallyAndFoldCaseAndDiacritics)
{
    // The field is an index into fields, and expected lists row positions in result order.
    struct Case {
        int field;
        Op operation;
        const char* value;
        QList<int> expected;
    };
    // Some results worked through: Amount below 10 leaves out row 5, as "1e1" is 10. Due on
    // 2024-05-01 takes in row 8, since 18:30 UTC is still that day in the fixture's zone; six
    // hours further east it would be 2 May. Name not equal to "emile" drops rows 4 and 6 for their
    // text and row 7 for having no data.
    const Case cases[] = {
        // LIKE's wildcards and escape character are plain characters.
        { 0, Op::contains, "50%", { 0 } },
        { 0, Op::contains, "a_b", { 2 } },
        { 0, Op::contains, "a\\b", { 8 } },
        { 4, Op::contains, "a_b", { 0 } },
        { 4, Op::contains, "\\b", { 4, 5 } },
        // Equality is on the whole trimmed text, folding case and diacritics.
        { 0, Op::equals, "emile", { 4, 6 } },
        { 0, Op::equals, "DONE", { 5 } },
        { 0, Op::equals, "a", {} },
        { 0, Op::notEquals, "emile", { 0, 1, 2, 3, 5, 8 } },
        // Numbers compare as numbers.
        { 1, Op::lessThan, "10", { 0, 3, 4 } },
        { 1, Op::equals, "10", { 1, 5 } },
        // A date names a local day.
        { 2, Op::equals, "2024-05-01", { 0, 1, 8 } },
        // A text that is no date orders as text.
        { 2, Op::greaterThan, "2024-05-01", { 3, 5 } },
        { 3, Op::equals, "yes", { 0, 1, 5 } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(QStringLiteral("field %1 %2 '%3'")
                         .arg(test.field)
                         .arg(rawValue(test.operation), QString::fromUtf8(test.value))
                         .toStdString());
        EXPECT_EQ(
            bothRoads({ condition(fields[test.field], test.operation, QString::fromUtf8(test.value)) }), test.expected);
    }
}

TEST_F(RecordConditionQueryTest, NoFieldOrAnotherTablesFieldMatchesNothingAndARecordWithoutDataNeverMatches)
{
    AutomationConditionRule withoutField = condition(fields[0], Op::isEmpty, QString());
    // The field of a condition is optional; with none set, the condition is met by no record, even
    // for isEmpty.
    withoutField.fieldID.reset();
    EXPECT_TRUE(bothRoads({ withoutField }).isEmpty());
    // The first condition alone would match eight rows. The field of the other table has no cells
    // in these records, yet isEmpty on it must not count as met.
    EXPECT_TRUE(bothRoads({ condition(fields[0], Op::isNotEmpty, QString()), condition(otherField, Op::isEmpty, "") })
                    .isEmpty());
    // An empty list selects nothing, not every record.
    EXPECT_TRUE(bothRoads({}).isEmpty());
    // Row 7 holds nothing: even isEmpty on every field leaves it out.
    QList<AutomationConditionRule> allEmpty;
    for (const QUuid& field : fields)
        allEmpty.append(condition(field, Op::isEmpty, QString()));
    // Every other row has at least a name, so row 7 is the only one that could have met all five
    // conditions.
    EXPECT_EQ(bothRoads(allEmpty), QList<int>());
    // Row 7 was given a creation time like the rest, so it is missing here for its lack of data
    // and not for an empty value.
    EXPECT_EQ(bothRoads({ condition(created, Op::isNotEmpty, QString()) }), QList<int>({ 0, 1, 2, 3, 4, 5, 6, 8 }));
}

TEST_F(RecordConditionQueryTest, RecordsComeInTableOrderAndDeletedOnesStayOut)
{
    // Gives rows 1 and 5 the same place at the front, so their order has to be settled by
    // something else.
    project.connection().execute(QStringLiteral("UPDATE records SET order_index = 0 WHERE id IN (?, ?)"),
        { SqlValue::uuid(records[5]), SqlValue::uuid(records[1]) });
    // Row 0 has an amount and would match if it were not deleted.
    project.connection().execute(
        QStringLiteral("UPDATE records SET deleted_at = 1 WHERE id = ?"), { SqlValue::uuid(records[0]) });
    // Only the file is asked, because the loaded workbook still holds the old order and row 0.
    const QList<QUuid> ids = RecordConditionQuery::queryRecordIDsMatchingConditions(
        table, { condition(fields[1], Op::isNotEmpty, QString()) }, project.connection());
    // Equal places are ordered by the text form of the id, and which id comes first is not known
    // until the test runs.
    const QList<QUuid> firstTwo = UuidText::format(records[1]) < UuidText::format(records[5])
        ? QList<QUuid> { records[1], records[5] }
        : QList<QUuid> { records[5], records[1] };
    // Rows 6 and 7 are absent because they have no amount.
    const QList<QUuid> rest { records[2], records[3], records[4], records[8] };
    EXPECT_EQ(ids, firstTwo + rest);
}

TEST_F(RecordConditionQueryTest, TheRepositoryOpensTheProjectFileAndAnEmptyListOpensNothing)
{
    const QList<AutomationConditionRule> conditions { condition(fields[0], Op::contains, "a_b") };
    EXPECT_EQ(positions(project.repository().recordIDsMatchingConditions(project.projectID(), table, conditions)),
        QList<int>({ 2 }));
    // The project ID is a new one that belongs to no project, so returning normally shows that the
    // empty list is answered before any file is looked for. The next check uses such an ID with a
    // condition and must throw.
    EXPECT_TRUE(project.repository().recordIDsMatchingConditions(QUuid::createUuid(), table, {}).isEmpty());
    EXPECT_THROW(project.repository().recordIDsMatchingConditions(QUuid::createUuid(), table, conditions),
        ProjectRepositoryError);
}
