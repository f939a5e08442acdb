#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/DelimitedTextWriter.h"
#include "ImportExport/TabSeparatedText.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

QString fixtureText(const char* name)
{
    QFile file(QStringLiteral(ZAVOVOZ_IMPORTEXPORT_TEST_DATA "/") + QLatin1StringView(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

struct ParseCase {
    const char* label;
    QString text;
    DelimitedRows expected;
};

class DelimitedParseTest : public ::testing::TestWithParam<ParseCase> { };

TEST_P(DelimitedParseTest, GivesRows)
{
    EXPECT_EQ(DelimitedTextParser::parse(GetParam().text), GetParam().expected) << GetParam().label;
}

const QString q = QStringLiteral("\"");

INSTANTIATE_TEST_SUITE_P(Cases, DelimitedParseTest,
    ::testing::Values(
        ParseCase { "three semicolons tie with three commas", "a;b;c;d,e,f,g", { { "a;b;c;d", "e", "f", "g" } } },
        ParseCase { "four semicolons beat three commas", "a;b;c;d;e,f,g,h", { { "a", "b", "c", "d", "e,f,g,h" } } },
        ParseCase { "four tabs tie with four semicolons", "a;b;c;d;e\tf\tg\th\ti",
            { { "a", "b", "c", "d", "e\tf\tg\th\ti" } } },
        ParseCase { "no delimiter gives one field per line", "one\ntwo", { { "one" }, { "two" } } },
        ParseCase { "CR LF line ends", "a,b\r\nc,d\r\n", { { "a", "b" }, { "c", "d" } } },
        ParseCase { "bare CR line ends", "a,b\rc,d", { { "a", "b" }, { "c", "d" } } },
        ParseCase { "empty middle line stays a row", "x\n\ny", { { "x" }, { "" }, { "y" } } },
        ParseCase { "quoted comma", q + "a,b" + q + ",c", { { "a,b", "c" } } },
        ParseCase { "doubled quote", q + "say " + q + q + "hi" + q + q + q, { { "say \"hi\"" } } },
        ParseCase { "quote opens mid field", "ab" + q + "c,d" + q + "e", { { "abc,de" } } },
        ParseCase { "quoted line break stays in the field", q + "line1\r\nline2" + q + ",x\ny,z",
            { { "line1\nline2", "x" }, { "y", "z" } } },
        ParseCase { "spaces are kept", "a, b", { { "a", " b" } } }, ParseCase { "empty text gives no rows", "", {} },
        ParseCase { "trailing delimiter gives an empty last field", "a,b,", { { "a", "b", "" } } },
        ParseCase { "ragged rows are not padded", "a,b,c\nd\ne,f", { { "a", "b", "c" }, { "d" }, { "e", "f" } } },
        ParseCase { "unterminated quote takes the rest", "a," + q + "b,c\nd", { { "a", "b,c\nd" } } },
        ParseCase { "byte-order mark stays in the first field", QString(QChar(0xFEFF)) + "Name,Age",
            { { QString(QChar(0xFEFF)) + "Name", "Age" } } }));

TEST(DelimitedTextParser, FixtureFilesSniffTheirDelimiter)
{
    // A .tsv file holding more commas than tabs is still read as comma-separated.
    EXPECT_EQ(DelimitedTextParser::parse(fixtureText("commas.tsv")),
        (DelimitedRows { { "Name", "City\tZip" }, { "Ann", "Oslo\t0150" }, { "Bo, Jr.", "Rome" } }));
    const DelimitedRows semicolons = DelimitedTextParser::parse(fixtureText("semicolons.csv"));
    ASSERT_EQ(semicolons.size(), 3);
    EXPECT_EQ(semicolons[0], (QStringList { "Product", "Price", "Notes" }));
    EXPECT_EQ(semicolons[2], (QStringList { "Lamp", "12,50", "two\nlines" }));
}

TEST(DelimitedTextParser, MakeTableBuildsOneTypedTable)
{
    const Workbook workbook
        = DelimitedTextParser::makeTable({ { "Name", "Qty", "Done", "Note" }, { "Ann", "1", "yes", "" },
                                             { "Bo", " 2 ", "No", "=A2" }, { "", "", "Y" }, { "Cy", "3" } },
            QStringLiteral("  Orders  "));
    EXPECT_EQ(workbook.name(), "Orders");
    ASSERT_EQ(workbook.sheets().size(), 1);
    const SpreadsheetSheet& sheet = workbook.sheets()[0];
    EXPECT_EQ(sheet.name(), "Table");
    EXPECT_TRUE(sheet.usesHeaderRow());
    EXPECT_EQ(sheet.rowCountHint(), 32);
    EXPECT_EQ(sheet.columnCountHint(), 4);
    EXPECT_EQ(sheet.fieldIDs().size(), 4);
    EXPECT_EQ(sheet.recordIDs().size(), 31);
    EXPECT_EQ(sheet.columnTypes().value(2), SheetColumnType::number);
    EXPECT_EQ(sheet.columnTypes().value(3), SheetColumnType::boolean);
    EXPECT_FALSE(sheet.columnTypes().contains(1));
    EXPECT_FALSE(sheet.cells().contains(CellAddress(2, 4))); // empty fields store no cell
    EXPECT_EQ(sheet.cells().value(CellAddress(3, 2)).rawValue, " 2 ");
    EXPECT_EQ(sheet.cells().value(CellAddress(3, 2)).type, CellType::number);
    EXPECT_EQ(sheet.cells().value(CellAddress(3, 4)).type, CellType::formula);
    EXPECT_EQ(sheet.cells().value(CellAddress(1, 1)).type, CellType::text);
}

TEST(DelimitedTextParser, MakeTableOfFewRows)
{
    const SpreadsheetSheet empty = DelimitedTextParser::makeTable({}, {}).sheets().value(0);
    EXPECT_EQ(empty.rowCountHint(), 32);
    EXPECT_EQ(empty.columnCountHint(), 1);
    EXPECT_FALSE(empty.usesHeaderRow());
    EXPECT_TRUE(empty.cells().isEmpty());

    const Workbook single = DelimitedTextParser::makeTable({ { "Name", "Age" } }, {});
    EXPECT_EQ(single.name(), "Untitled");
    EXPECT_FALSE(single.sheets()[0].usesHeaderRow());
    EXPECT_TRUE(single.sheets()[0].columnTypes().isEmpty());
}

struct InferenceCase {
    const char* label;
    QStringList values;
    std::optional<SheetColumnType> expected;
};

TEST(DelimitedTextParser, InfersColumnTypes)
{
    const InferenceCase cases[] = {
        { "numbers", { "1", "-2.5e3", "0x1F" }, SheetColumnType::number },
        { "zeros and ones are numbers", { "0", "1" }, SheetColumnType::number },
        { "not-a-number and infinity words are text", { "NaN", "inf" }, std::nullopt },
        { "infinity among numbers makes text", { "1", "infinity" }, std::nullopt },
        { "booleans", { "yes", "No", "Y", "checked" }, SheetColumnType::boolean },
        { "dates in several patterns", { "2024-01-05", "1/5/2024", "5.1.2024", "3/4/24", "2024-01-05T10:00:00Z" },
            SheetColumnType::date },
        { "impossible date", { "2024-02-30" }, std::nullopt },
        { "emails", { "a@b.c", "x@y" }, SheetColumnType::email },
        { "at-sign with a space falls to url, which fails", { "a@b.c", "a b@c" }, std::nullopt },
        { "urls", { "https://example.com/a", "mailto:x" }, SheetColumnType::url },
        { "mixed", { "1", "two" }, std::nullopt },
    };
    for (const InferenceCase& c : cases) {
        DelimitedRows rows { { "Header" } };
        for (const QString& value : c.values)
            rows.append({ value });
        rows.append({ "" }); // blanks are ignored
        const auto types = DelimitedTextParser::inferColumnTypes(rows);
        if (c.expected)
            EXPECT_EQ(types.value(1, SheetColumnType::text), *c.expected) << c.label;
        else
            EXPECT_FALSE(types.contains(1)) << c.label;
    }
}

TEST(DelimitedTextParser, SampleStopsAfterFiftyValues)
{
    DelimitedRows rows { { "N" } };
    for (int i = 0; i < 50; ++i)
        rows.append({ QString::number(i) });
    rows.append({ "not a number" });
    EXPECT_EQ(DelimitedTextParser::inferColumnTypes(rows).value(1), SheetColumnType::number);
}

TEST(DelimitedTextParser, ParseDateReadsMonthFirst)
{
    EXPECT_EQ(DelimitedTextParser::parseDate("03/04/2024"), QDate(2024, 3, 4));
    EXPECT_EQ(DelimitedTextParser::parseDate("31/12/2024"), QDate(2024, 12, 31));
    EXPECT_EQ(DelimitedTextParser::parseDate("24.12.2024"), QDate(2024, 12, 24));
    EXPECT_FALSE(DelimitedTextParser::parseDate("2024-01-05T10:00:00")); // no zone designator
    EXPECT_FALSE(DelimitedTextParser::parseDate("2024-1-5x"));
}

TEST(DelimitedTextWriter, WritesExactCSVBytes)
{
    const DelimitedRows rows { { "a", "b c", "" }, { q, "x,y", "line\nbreak" }, { "cr\rhere", " lead" } };
    EXPECT_EQ(DelimitedTextWriter::csvText(rows, u','), "a,b c,\n\"\"\"\",\"x,y\",\"line\nbreak\"\n\"cr\rhere\", lead");
    EXPECT_EQ(DelimitedTextWriter::csvText({ { "a\tb", "c,d" } }, u'\t'), "\"a\tb\"\tc,d");
    EXPECT_EQ(DelimitedTextWriter::csvText({}, u','), "");
}

TEST(DelimitedTextWriter, RoundTripsThroughTheParser)
{
    const DelimitedRows rows { { "Name", "Note" }, { "Ann", "said \"hi\", twice" }, { "Bo", "two\nlines" } };
    EXPECT_EQ(DelimitedTextParser::parse(DelimitedTextWriter::csvText(rows, u',')), rows);
}

struct PasteCase {
    const char* label;
    QString text;
    DelimitedRows expected;
};

TEST(TabSeparatedText, PastesRows)
{
    const PasteCase cases[] = {
        { "two by two", "1\t2\n3\t4", { { "1", "2" }, { "3", "4" } } },
        { "final line break adds an empty row", "1\t2\n3\t4\n", { { "1", "2" }, { "3", "4" }, { "" } } },
        { "empty middle field", "a\t\tb", { { "a", "", "b" } } },
        { "CR LF line ends", "1\t2\r\n3\t4", { { "1", "2" }, { "3", "4" } } },
        { "quotes inside a field stay", "5\" screw\tsay \"hi\" now", { { "5\" screw", "say \"hi\" now" } } },
        { "quoted field keeps its line break", "\"a\nb\"\tc\nd\te", { { "a\nb", "c" }, { "d", "e" } } },
        { "unclosed quote is literal", "\"a\tb\nc", { { "\"a", "b" }, { "c" } } },
        // Without a tab the delimiter is found as in a file, even on one line.
        { "one line with a comma", "x,y", { { "x", "y" } } },
        { "one line with a comma and a space", "Hello, world", { { "Hello", " world" } } },
        { "one line with semicolons", "a;b", { { "a", "b" } } },
        { "one line whose quotes group a field", "\"x,y\"", { { "x,y" } } },
        { "lines with commas", "x,y\n1,2", { { "x", "y" }, { "1", "2" } } },
        { "lines with semicolons", "a;b\r\nc;d", { { "a", "b" }, { "c", "d" } } },
        { "single word", "word", { { "word" } } },
        // A quote means quoting only around a whole field, as in text with a tab; a file's
        // reading would open quotes at each of these and merge the lines into one field.
        { "lines holding inch marks and quoted words", "5\" screen\n12\"\nsay \"hi\" now",
            { { "5\" screen" }, { "12\"" }, { "say \"hi\" now" } } },
        { "a whole quoted line", "\"boxed\"\nnext", { { "boxed" }, { "next" } } },
        { "quotes inside a field stay, also around a comma", "ab\"c,d\"e", { { "ab\"c", "d\"e" } } },
        { "a quoted field holds a line break", "\"two\nlines\",x", { { "two\nlines", "x" } } },
        { "a quote left open stays", "\"open, and on", { { "\"open", " and on" } } },
        { "a final line break adds no row", "a\nb\n", { { "a" }, { "b" } } },
        { "a quoted empty last line is a row", "a\n\"\"", { { "a" }, { "" } } },
        { "empty text", "", {} },
    };
    for (const PasteCase& c : cases)
        EXPECT_EQ(TabSeparatedText::rows(c.text), c.expected) << c.label;
}

TEST(TabSeparatedText, CopiesWhatPastesBackExactly)
{
    const QStringList texts { "5\" screen", "\"boxed\"", "say \"hi\" now", "12\"", "\"", "a\tb", "top\nbottom",
        "cr\rhere", "Berlin, Germany", "x;y", "", "plain", "" };
    // Copied as a block the texts read as they are but for what the tabs and lines would split.
    EXPECT_EQ(TabSeparatedText::text({ { "5\" screen", "Berlin, Germany" }, { "\"boxed\"", "a\tb" } }),
        "5\" screen\tBerlin, Germany\n\"\"\"boxed\"\"\"\t\"a\tb\"");
    // A column has no tab: a comma or a semicolon would split its line, an empty last line is no row.
    EXPECT_EQ(TabSeparatedText::text({ { "5\" screen" }, { "Berlin, Germany" }, { "" } }),
        "5\" screen\n\"Berlin, Germany\"\n\"\"");
    EXPECT_EQ(TabSeparatedText::text({ { "12\"" } }), "12\"");

    QList<std::pair<std::string, DelimitedRows>> shapes;
    for (const QString& text : texts)
        shapes.append({ "one cell " + text.toStdString(), { { text } } });
    DelimitedRows column;
    for (const QString& text : texts)
        column.append({ text });
    shapes.append({ "a column", column });
    shapes.append({ "a row", { texts } });
    DelimitedRows block;
    for (qsizetype i = 0; i + 1 < texts.size(); i += 2)
        block.append({ texts.at(i), texts.at(i + 1) });
    shapes.append({ "a block", block });
    shapes.append({ "a column of empty cells", { { "" }, { "" } } });
    for (const auto& [what, rows] : shapes)
        EXPECT_EQ(TabSeparatedText::rows(TabSeparatedText::text(rows)), rows) << what;
}

} // namespace
