#include "WindowTestProject.h"

#include "Model/FieldOptions.h"
#include "Persistence/Comparison/RecordTextTest.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Repository/TableRecordOrderReader.h"
#include "Persistence/Window/SheetRecordOrder.h"

#include <QJsonDocument>
#include <ctime>
#include <gtest/gtest.h>

using namespace zavovoz;
using zavovoz::testing::WindowTestProject;

namespace {

QString roadOptionsText(const FieldOptions& options)
{
    return QString::fromUtf8(QJsonDocument(options.toJson()).toJson(QJsonDocument::Compact));
}

FieldOptions selectOptions(const QStringList& labels)
{
    QList<SelectOption> options;
    for (const QString& label : labels)
        options.append(SelectOption(QUuid::createUuid(), label));
    return FieldOptions(std::nullopt, std::nullopt, std::nullopt, SelectFieldOptions(options), std::nullopt);
}

using Op = ViewFilterOperation;
constexpr auto asc = ViewSortDirection::ascending;
constexpr auto desc = ViewSortDirection::descending;

// A table with a field of every kind a view filters and sorts, and nine records (row 6 holds
// nothing; row 8 only a link). Column 11 has no field.
//    Name        Amount Due                   Done    Status Tags        Owner          Mail
// 0  Alpha       10     2024-05-01            yes     Red    Red, Blue   Ann            a@x.org
// 1  alpha 9     1e1    5/1/2024              TRUE    Blue   Green       Émile
// 2  Alpha 10    abc    2024-05-01T18:30:00Z  maybe          Blue        bob 10, bob 9
// 3  blüe        -3     1.5.2024              0       Red
// 4  Light blue         2024-04-30            no      Blue   Red         bob 9
// 5              2.5    never                                            Ann
// 6
// 7    Émile     100                          checked Red    Green, Red
// 8                                                                      bob 10
// Column 8 looks up the owner's name through column 7; column 9 is a button labelled Send.
class ViewRulesRoadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The date cases name days of UTC.
        m_savedZone = qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt;
        qputenv("TZ", "UTC");
        tzset();

        const QUuid people = project.addTable(QStringLiteral("People"));
        table = project.addTable(QStringLiteral("Tasks"));
        const QUuid personName = project.addField(people, QStringLiteral("Name"), SheetColumnType::text);
        QHash<QString, QUuid> persons;
        for (const QString& name :
            { QStringLiteral("Ann"), QStringLiteral("Émile"), QStringLiteral("bob 10"), QStringLiteral("bob 9") }) {
            persons.insert(name, project.addRecord(people));
            project.setCell(persons.value(name), personName, name);
        }

        FieldOptions button;
        button.button = ButtonFieldOptions();
        button.button->label = QStringLiteral("Send");
        QList<QUuid> fields {
            project.addField(table, QStringLiteral("Name"), SheetColumnType::text),
            project.addField(table, QStringLiteral("Amount"), SheetColumnType::number),
            project.addField(table, QStringLiteral("Due"), SheetColumnType::date),
            project.addField(table, QStringLiteral("Done"), SheetColumnType::boolean),
            project.addField(table, QStringLiteral("Status"), SheetColumnType::singleSelect,
                roadOptionsText(selectOptions({ "Red", "Blue" }))),
            project.addField(table, QStringLiteral("Tags"), SheetColumnType::multiSelect,
                roadOptionsText(selectOptions({ "Red", "Green", "Blue" }))),
        };
        const QUuid owner = project.addField(table, QStringLiteral("Owner"), SheetColumnType::linkedRecord,
            roadOptionsText(FieldOptions(LinkedRecordFieldOptions(people, std::nullopt, true, personName), std::nullopt,
                std::nullopt, std::nullopt, std::nullopt)));
        project.addField(table, QStringLiteral("Owner name"), SheetColumnType::lookup,
            roadOptionsText(FieldOptions(
                std::nullopt, LookupFieldOptions(owner, personName), std::nullopt, std::nullopt, std::nullopt)));
        project.addField(table, QStringLiteral("Action"), SheetColumnType::button, roadOptionsText(button));
        fields.append(project.addField(table, QStringLiteral("Mail"), SheetColumnType::email));

        const QList<QStringList> rows {
            { "Alpha", "10", "2024-05-01", "yes", "Red", "Red, Blue", "a@x.org" },
            { "alpha 9", "1e1", "5/1/2024", "TRUE", "Blue", "Green", "" },
            { "Alpha 10", "abc", "2024-05-01T18:30:00Z", "maybe", "", "Blue", "" },
            { "blüe", "-3", "1.5.2024", "0", "Red", "", "" },
            { "Light blue", "", "2024-04-30", "no", "Blue", "Red", "" },
            { "", "2.5", "never", "", "", "", "" },
            { "", "", "", "", "", "", "" },
            { "  Émile ", "100", "", "checked", "Red", "Green, Red", "" },
            { "", "", "", "", "", "", "" },
        };
        const QList<QStringList> owners { { "Ann" }, { "Émile" }, { "bob 10", "bob 9" }, {}, { "bob 9" }, { "Ann" }, {},
            {}, { "bob 10" } };
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QUuid record = project.addRecord(table);
            records.append(record);
            for (qsizetype f = 0; f < fields.size(); ++f)
                if (!rows[r][f].isEmpty())
                    project.setCell(record, fields[f], rows[r][f]);
            for (qsizetype o = 0; o < owners[r].size(); ++o)
                project.addLink(record, owner, persons.value(owners[r][o]), double(o));
        }
        loaded = project.loadedSheet(table);
    }

    void TearDown() override
    {
        if (m_savedZone)
            qputenv("TZ", *m_savedZone);
        else
            qunsetenv("TZ");
        tzset();
    }

    // The records both roads give for the view, as positions 0..8; fails where they differ,
    // or where a page the file reads itself is not the slice of its whole order.
    QList<int> bothRoads(const QList<ViewFilterRule>& filters, const QList<ViewSortRule>& sorts)
    {
        const std::optional<TableRecordOrder> memory = SheetRecordOrder::order(loaded, filters, sorts);
        const TableRecordOrder file = TableRecordOrderReader::read(table, filters, sorts, project.connection());
        EXPECT_TRUE(memory.has_value());
        const QList<int> fromFile = positions(file.records);
        EXPECT_EQ(memory ? positions(memory->records) : QList<int>(), fromFile);
        const TableDataWindow page
            = ProjectRepository::loadTableDataWindow(table, filters, sorts, 1, 4, project.connection());
        QList<int> paged;
        for (const TableDataRow& row : page.rows)
            paged.append(int(records.indexOf(row.id)));
        EXPECT_EQ(paged, fromFile.mid(1, 3));
        EXPECT_EQ(page.totalRowCount, fromFile.size());
        return fromFile;
    }

    QList<int> positions(const QList<TableOrderedRecord>& ordered) const
    {
        QList<int> found;
        for (const TableOrderedRecord& record : ordered)
            found.append(int(records.indexOf(record.id)));
        return found;
    }

    static ViewFilterRule filter(qint64 column, Op operation, const char* value)
    {
        return ViewFilterRule(QUuid::createUuid(), column, operation, QString::fromUtf8(value));
    }

    WindowTestProject project;
    QUuid table;
    QList<QUuid> records;
    SpreadsheetSheet loaded;

private:
    std::optional<QByteArray> m_savedZone;
};

} // namespace

TEST_F(ViewRulesRoadsTest, EveryOperationOnEveryFieldKindPicksTheSameRecordsOnBothRoads)
{
    const QList<QPair<qint64, QStringList>> values {
        { 1, { "alpha", "ALPHA 9", "blue", "Émile", "" } },
        { 2, { "10", "abc", "2.5", "ten" } },
        { 3, { "2024-05-01", "5/1/2024", "2024-04-30T00:00:00Z", "never" } },
        { 4, { "yes", "no", "maybe" } },
        { 5, { "red", "Blue" } },
        { 6, { "red", "green, red" } },
        { 7, { "ann", "bob", "Bob 9" } },
        { 8, { "ann", "emile" } },
        { 9, { "send", "Run" } },
        { 10, { "@x", "a@x.org" } },
        { 11, { "x", "" } },
    };
    for (const auto& [column, texts] : values)
        for (const Op operation : allViewFilterOperations())
            for (const QString& text : texts) {
                SCOPED_TRACE(
                    QStringLiteral("column %1 %2 '%3'").arg(column).arg(rawValue(operation), text).toStdString());
                bothRoads({ ViewFilterRule(QUuid::createUuid(), column, operation, text) }, {});
            }
}

TEST_F(ViewRulesRoadsTest, FiltersFollowTheRulesOfTheirFieldKind)
{
    struct Case {
        ViewFilterRule rule;
        QList<int> expected;
    };
    const Case cases[] = {
        // Text: contains counts diacritics, equals is containment that folds them.
        { filter(1, Op::contains, "blue"), { 4 } },
        { filter(1, Op::equals, "blue"), { 3, 4 } },
        { filter(1, Op::equals, "Émile"), { 7 } },
        { filter(1, Op::greaterThan, "alpha 9"), { 2, 3, 4, 7 } },
        // Numbers by value, then the text of what is no number.
        { filter(2, Op::equals, "10"), { 0, 1 } },
        { filter(2, Op::greaterThan, "9"), { 0, 1, 2, 7 } },
        { filter(2, Op::isEmpty, ""), { 4, 8 } },
        // Dates in any accepted form name a day; an ISO instant lies in one.
        { filter(3, Op::equals, "2024-05-01"), { 0, 1, 2, 3 } },
        { filter(3, Op::lessThan, "5/1/2024"), { 4 } },
        { filter(3, Op::equals, "never"), { 5 } },
        // Booleans by their words only.
        { filter(4, Op::equals, "yes"), { 0, 1, 7 } },
        { filter(4, Op::equals, "maybe"), {} },
        // Selects, links and lookups by their texts.
        { filter(6, Op::equals, "red"), { 0, 4, 7 } },
        { filter(7, Op::equals, "bob"), { 2, 4, 8 } },
        { filter(8, Op::contains, "Emile"), {} },
        { filter(8, Op::equals, "emile"), { 1 } },
        // A button reads its label; a missing field an empty text; rows without data never show.
        { filter(9, Op::equals, "send"), { 0, 1, 2, 3, 4, 5, 7, 8 } },
        { filter(9, Op::isEmpty, ""), {} },
        { filter(11, Op::isEmpty, ""), { 0, 1, 2, 3, 4, 5, 7, 8 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bothRoads({ c.rule }, {}), c.expected)
            << "column " << c.rule.column << " " << rawValue(c.rule.operation).toStdString() << " '"
            << c.rule.value.toStdString() << "'";
    // Every rule must hold.
    EXPECT_EQ(bothRoads({ filter(1, Op::equals, "alpha"), filter(2, Op::lessThan, "11") }, {}), (QList<int> { 0, 1 }));
}

TEST_F(ViewRulesRoadsTest, SortsGiveTheSameOrderOnBothRoads)
{
    for (qint64 column = 1; column <= 11; ++column)
        for (const ViewSortDirection direction : { asc, desc }) {
            SCOPED_TRACE(column);
            bothRoads({}, { ViewSortRule { QUuid::createUuid(), column, direction } });
            bothRoads({ filter(1, Op::isNotEmpty, "") }, { ViewSortRule { QUuid::createUuid(), column, direction } });
        }
    struct Case {
        QList<ViewSortRule> sorts;
        QList<int> expected;
    };
    const Case cases[] = {
        // Values that read, then texts that do not, then blanks, then rows without data.
        { { { QUuid(), 2, asc } }, { 3, 5, 0, 1, 7, 2, 4, 8, 6 } },
        { { { QUuid(), 2, desc } }, { 7, 0, 1, 5, 3, 2, 4, 8, 6 } },
        // Folded texts with digit runs by value.
        { { { QUuid(), 1, asc } }, { 0, 1, 2, 3, 7, 4, 5, 8, 6 } },
        { { { QUuid(), 3, desc } }, { 2, 0, 1, 3, 4, 5, 7, 8, 6 } },
        { { { QUuid(), 7, asc } }, { 0, 5, 4, 8, 2, 1, 3, 7, 6 } },
        // Ties fall to the next rule, then to record order.
        { { { QUuid(), 5, asc }, { QUuid(), 2, desc } }, { 1, 4, 7, 0, 3, 5, 2, 8, 6 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bothRoads({}, c.sorts), c.expected) << "column " << c.sorts.first().column;
}

TEST(StoredTextRule, StoredBytesMatchAsTheTextTheyHold)
{
    // The texts a search meets: ASCII in any case, white space around, other scripts,
    // characters that fold or case differently outside ASCII, and long texts with the value
    // only at their end.
    const QStringList texts { QStringLiteral("Item 177 of field 2"), QStringLiteral("  ITEM 77 OF  "),
        QStringLiteral("item77of"), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("77 of"),
        QStringLiteral("Ärger 77 öf"), QStringLiteral("Straße"), QStringLiteral("STRASSE"), QStringLiteral("\u212A77"),
        QStringLiteral("k77"), QStringLiteral("12.5"), QStringLiteral("\t77 of\n"),
        QString(300, QLatin1Char('x')) + QStringLiteral("77 OF"),
        QString(300, QChar(0x00E4)) + QStringLiteral("77 of") };
    struct Rule {
        Op operation;
        SheetColumnType type;
        TextEquality equality;
        QString value;
    };
    const QList<Rule> rules { { Op::contains, SheetColumnType::text, TextEquality::substring, QStringLiteral("77 of") },
        { Op::contains, SheetColumnType::text, TextEquality::substring, QStringLiteral(" 77 OF ") },
        { Op::notContains, SheetColumnType::text, TextEquality::substring, QStringLiteral("item") },
        { Op::contains, SheetColumnType::text, TextEquality::substring, QStringLiteral("k7") },
        { Op::contains, SheetColumnType::text, TextEquality::substring, QStringLiteral("ö") },
        { Op::contains, SheetColumnType::text, TextEquality::substring, QStringLiteral("") },
        { Op::contains, SheetColumnType::number, TextEquality::substring, QStringLiteral("2.") },
        { Op::equals, SheetColumnType::text, TextEquality::substring, QStringLiteral("77 of") },
        { Op::equals, SheetColumnType::text, TextEquality::wholeText, QStringLiteral("straße") },
        { Op::isEmpty, SheetColumnType::text, TextEquality::substring, QString() } };
    QString buffer;
    for (const Rule& rule : rules)
        for (const QString& text : texts) {
            SCOPED_TRACE((rule.value + QStringLiteral(" / ") + text).toStdString());
            const RecordTextTest test(rule.operation, rule.type, rule.equality, rule.value);
            EXPECT_EQ(test.matchesUtf8(text.toUtf8(), buffer), test.matches(text));
        }
}
