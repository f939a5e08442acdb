#include "Automation/AutomationEngine.h"

#include "AutomationEngineFixture.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

using Op = ViewFilterOperation;
using Type = SheetColumnType;

QString day(qint64 offset)
{
    return QLocale::c().toString(QDate::currentDate().addDays(offset), QStringLiteral("yyyy-MM-dd"));
}

struct Case {
    Type type;
    const char* cell; // nullptr: no cell at all
    Op operation;
    QString value;
    bool holds;
};

// One record row; the cell sits in column 1, typed by the case.
bool decide(const Case& c)
{
    SpreadsheetSheet table = makeTable(1, { { 1, c.type } }, {}, false, 3);
    if (c.cell)
        table.mutableCells().insert(CellAddress(1, 1), Cell(QString::fromUtf8(c.cell)));
    AutomationConditionRule rule { QUuid::createUuid(), table.fieldIDs().at(0), c.operation, c.value };
    return AutomationEngine::conditionMatches(rule, 1, 1, table);
}

void expectAll(const QList<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE((rawValue(c.type) + u' ' + QString::fromUtf8(c.cell ? c.cell : "<none>") + u' '
            + rawValue(c.operation) + QStringLiteral(" '") + c.value + u'\'')
                         .toStdString());
        EXPECT_EQ(decide(c), c.holds);
    }
}

TEST(AutomationConditions, TextComparesFoldedAndTrimmedWithoutNumbers)
{
    expectAll({
        { Type::text, " Done ", Op::equals, "done", true },
        { Type::text, "Café", Op::equals, "CAFE", true },
        { Type::text, "Done", Op::equals, "Don", false },
        { Type::text, "Done", Op::notEquals, "done", false },
        { Type::text, "Done", Op::notEquals, "open", true },
        { Type::text, "In progress", Op::contains, "PROG", true },
        { Type::text, "In progress", Op::contains, "x", false },
        { Type::text, "In progress", Op::contains, "", false },
        { Type::text, nullptr, Op::contains, "", false },
        { Type::text, "In progress", Op::notContains, "", true },
        { Type::text, "In progress", Op::notContains, "prog", false },
        { Type::text, "   ", Op::isEmpty, "", true },
        { Type::text, nullptr, Op::isEmpty, "", true },
        { Type::text, "x", Op::isEmpty, "", false },
        { Type::text, "x", Op::isNotEmpty, "", true },
        { Type::text, nullptr, Op::isNotEmpty, "", false },
        { Type::text, "9", Op::lessThan, "10", false },
        { Type::text, "10", Op::lessThan, "9", true },
        { Type::text, "apple", Op::lessThan, "Banana", true },
        { Type::text, "_x", Op::lessThan, "Ax", true }, // folded first: '_' sorts before 'a', after 'A'
        { Type::text, "Ärger", Op::greaterThan, "apfel", true },
        { Type::text, "b", Op::greaterThan, "A", true },
        { Type::text, "B", Op::greaterThanOrEqual, "b", true },
        { Type::text, "a", Op::lessThanOrEqual, "A", true },
        { Type::text, "c", Op::lessThanOrEqual, "b", false },
    });
}

TEST(AutomationConditions, EmptyCellsOrderAfterEveryValue)
{
    expectAll({
        { Type::number, nullptr, Op::greaterThan, "10", true },
        { Type::text, "", Op::greaterThan, "10", true },
        { Type::date, nullptr, Op::lessThan, "2024-01-01", false },
        { Type::number, "5", Op::lessThan, "", true },
        { Type::text, "x", Op::lessThan, "", true },
        { Type::text, "x", Op::greaterThanOrEqual, "", false },
        { Type::text, nullptr, Op::greaterThanOrEqual, "", true },
        { Type::text, nullptr, Op::lessThanOrEqual, "", true },
        { Type::boolean, nullptr, Op::greaterThan, "", false },
    });
}

TEST(AutomationConditions, NumbersCompareByValueElseAsText)
{
    expectAll({
        { Type::number, "9", Op::lessThan, "10", true },
        { Type::number, "10.0", Op::equals, "1e1", true },
        { Type::number, "0x10", Op::equals, "16", true },
        { Type::number, "-3", Op::greaterThan, "-4", true },
        { Type::number, "12", Op::greaterThanOrEqual, "12", true },
        { Type::number, "12", Op::lessThanOrEqual, "11.5", false },
        { Type::number, "abc", Op::equals, "ABC", true },
        { Type::number, "abc", Op::notEquals, "ABC", false },
        { Type::number, "nan", Op::equals, "nan", false },
        { Type::number, "nan", Op::greaterThan, "1", true },
        { Type::number, "inf", Op::greaterThan, "1e300", true },
        { Type::number, "9", Op::lessThan, "ten", true },
        { Type::number, " 7 ", Op::equals, "7", true },
    });
}

TEST(AutomationConditions, DatesCompareChronologicallyAcrossTheirForms)
{
    expectAll({
        { Type::date, "2024-03-05", Op::lessThan, "3/6/2024", true },
        { Type::date, "2024-03-05", Op::equals, "3/5/2024", false }, // equality is by text
        { Type::date, "3/4/2024", Op::greaterThan, "2024-03-03", true }, // month first
        { Type::date, "5.3.2024", Op::greaterThanOrEqual, "2024-03-05", true },
        { Type::date, "2024-03-05T10:00:00Z", Op::greaterThan, "2024-03-05T09:00:00Z", true },
        { Type::createdAt, "2024-01-02", Op::lessThan, "2024-01-10", true },
        { Type::updatedAt, "2024-01-20", Op::lessThanOrEqual, "2024-01-10", false },
        { Type::date, "soon", Op::lessThan, "tomorrow", true }, // neither a date: text order
        { Type::date, "2024-13-45", Op::greaterThan, "2024-02-01", true },
        { Type::text, "2024-03-05", Op::lessThan, "3/6/2024", true }, // text: "2" before "3"
        { Type::date, day(0).toUtf8().constData(), Op::equals, "{{today}}", true },
        { Type::date, day(-1).toUtf8().constData(), Op::equals, "{{today-1}}", true },
        { Type::date, day(-1).toUtf8().constData(), Op::lessThan, "{{today}}", true },
        { Type::date, day(1).toUtf8().constData(), Op::lessThan, "{{today}}", false },
    });
}

TEST(AutomationConditions, FlagsCompareAsTruthValues)
{
    expectAll({
        { Type::boolean, "yes", Op::equals, "true", true },
        { Type::boolean, "Checked", Op::equals, "1", true },
        { Type::boolean, "n", Op::equals, "false", true },
        { Type::boolean, "yes", Op::equals, "no", false },
        { Type::boolean, "maybe", Op::equals, "unknown", true },
        { Type::boolean, nullptr, Op::equals, "false", false },
        { Type::boolean, "yes", Op::notEquals, "maybe", true },
        { Type::boolean, "false", Op::lessThan, "true", true },
        { Type::boolean, "true", Op::greaterThan, "no", true },
        { Type::boolean, "yes", Op::greaterThanOrEqual, "y", true },
        { Type::boolean, "maybe", Op::greaterThan, "true", false }, // text order: m before t
        { Type::boolean, "on", Op::contains, "O", true },
    });
}

TEST(AutomationConditions, MatchingRecordsMeetEveryConditionInRecordOrder)
{
    const SpreadsheetSheet table = makeTable(2, { { 2, Type::number } },
        { { "Done", "5" }, { "Open", "12" }, { "", "" }, { "Done", "20" }, { "done", "30" } }, false, 4);
    const Workbook workbook = makeWorkbook({ table });
    const QUuid status = table.fieldIDs().at(0);
    const QUuid amount = table.fieldIDs().at(1);
    const auto rule = [](const std::optional<QUuid>& field, Op operation, const char* value) {
        return AutomationConditionRule { QUuid::createUuid(), field, operation, QString::fromUtf8(value) };
    };

    // Row 5 lies beyond the row count and row 3 is blank, so neither is a candidate.
    EXPECT_EQ(AutomationEngine::matchingRecordIDs(
                  { rule(status, Op::equals, "done"), rule(amount, Op::greaterThan, "6") }, table.id(), workbook),
        QList<QUuid> { table.recordIDs().at(3) });
    EXPECT_EQ(AutomationEngine::matchingRecordIDs({ rule(status, Op::isNotEmpty, "") }, table.id(), workbook),
        (QList<QUuid> { table.recordIDs().at(0), table.recordIDs().at(1), table.recordIDs().at(3) }));
    EXPECT_EQ(
        AutomationEngine::matchingRecordIDs({ rule(status, Op::isEmpty, "") }, table.id(), workbook), QList<QUuid> {});

    EXPECT_TRUE(AutomationEngine::matchingRecordIDs({}, table.id(), workbook).isEmpty());
    EXPECT_TRUE(AutomationEngine::matchingRecordIDs({ rule(status, Op::isNotEmpty, "") }, QUuid::createUuid(), workbook)
                    .isEmpty());
    for (const std::optional<QUuid>& missing : { std::optional<QUuid>(), std::optional<QUuid>(QUuid::createUuid()) }) {
        EXPECT_TRUE(AutomationEngine::matchingRecordIDs(
            { rule(status, Op::isNotEmpty, ""), rule(missing, Op::isEmpty, "") }, table.id(), workbook)
                        .isEmpty());
    }
}

TEST(AutomationConditions, ConditionDatesReadTheGridsForms)
{
    const QDateTime march4(QDate(2024, 3, 4), QTime(0, 0));
    EXPECT_EQ(AutomationEngine::parseConditionDate(u"2024-03-04"), march4);
    EXPECT_EQ(AutomationEngine::parseConditionDate(u"3/4/2024"), march4);
    EXPECT_EQ(AutomationEngine::parseConditionDate(u"3/4/24"), march4);
    EXPECT_EQ(AutomationEngine::parseConditionDate(u"4.3.2024"), march4);
    EXPECT_EQ(AutomationEngine::parseConditionDate(u"13/3/2024"), QDateTime(QDate(2024, 3, 13), QTime(0, 0)));
    EXPECT_TRUE(AutomationEngine::parseConditionDate(u"2024-03-04T08:30:00+02:00"));
    EXPECT_FALSE(AutomationEngine::parseConditionDate(u"2024-02-30"));
    EXPECT_FALSE(AutomationEngine::parseConditionDate(u"next week"));
    EXPECT_FALSE(AutomationEngine::parseConditionDate(u""));
}

} // namespace
