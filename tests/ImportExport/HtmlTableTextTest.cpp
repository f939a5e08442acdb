// The HTML form of copied cells: what this program writes reads back exactly, and the tables
// spreadsheet programs and browsers put on the clipboard read as their cells show.
#include "ImportExport/HtmlTableText.h"
#include "ImportExport/SpreadsheetFileError.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

TEST(HtmlTableText, WhatIsWrittenReadsBackExactly)
{
    const DelimitedRows rows { { "plain", "", "two  spaces", " edges " },
        { "a\tb", "line\nbreak", "<b>&amp;\"q\"</b>", "\u00e9\u4e2d\U0001F600" }, { "", "", "", "" },
        { "trailing\n", "\n", "x", "=SUM(A1:A2)" } };
    const QString html = HtmlTableText::html(rows);
    EXPECT_TRUE(html.contains(QStringLiteral("charset=utf-8")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>line<br>break</td>")));
    EXPECT_EQ(HtmlTableText::rows(html), rows);
}

TEST(HtmlTableText, ForeignTablesReadAsTheirCellsShow)
{
    const struct Case {
        const char* what;
        QString html;
        DelimitedRows rows;
    } cases[] = {
        { "a spreadsheet program's table",
            "<!DOCTYPE HTML><html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"/>"
            "<title>x</title><style>td { color: red }</style></head><body><table cellspacing=\"0\" border=\"0\">"
            "<colgroup width=\"85\"></colgroup><tr>\n<td height=\"17\" align=\"left\">Name</td>\n"
            "<td align=\"right\" sdval=\"1.5\" sdnum=\"1033;\">1.5</td>\n</tr><tr>\n"
            "<td height=\"17\" align=\"left\">two<br>lines</td>\n<td "
            "align=\"left\"><br></td>\n</tr></table></body></html>",
            { { "Name", "1.5" }, { "two\nlines", "" } } },
        { "a browser's fragment",
            "<meta charset='utf-8'><!--StartFragment--><table><tbody><tr><th>H</th><td>  a \n  b "
            "</td></tr></tbody></table><!--EndFragment-->",
            { { "H", "a b" } } },
        { "entities and inline markup",
            "<table><tr><td><span style=\"x\">&lt;a&gt; &amp; &quot;b&quot; &#233;&#x4E2D;"
            "&nbsp;&bogus; & c</span></td></tr></table>",
            { { QString::fromUtf8("<a> & \"b\" \u00e9\u4e2d\u00a0&bogus; & c") } } },
        { "blocks break lines", "<table><tr><td><p>one</p><p>two</p><div>three</div></td></tr></table>",
            { { "one\ntwo\nthree" } } },
        { "spans fill what they cover",
            "<table><tr><td colspan=\"2\">wide</td><td rowspan=2>tall</td></tr><tr><td>a</td><td>b</td></tr>"
            "<tr><td>c</td></tr></table>",
            { { "wide", "", "tall" }, { "a", "b", "" }, { "c" } } },
        { "cells without rows and a nested table",
            "<table><td>x</td><td>in <table><tr><td>n1</td><td>n2</td></tr></table> out</td></table>",
            { { "x", "in\nn1 n2\nout" } } },
        { "only the first table", "<table><tr><td>1</td></tr></table><table><tr><td>2</td></tr></table>", { { "1" } } },
        { "a kept white space cell", "<table><tr><td style=\"white-space: pre\">  a  b </td></tr></table>",
            { { "  a  b " } } },
        { "a script inside a cell", "<table><tr><td>a<script>var t = '<td>';</script>b</td></tr></table>",
            { { "ab" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HtmlTableText::rows(c.html), c.rows);
    }
}

TEST(HtmlTableText, TextWithoutATableRowIsNone)
{
    EXPECT_EQ(HtmlTableText::rows(QStringLiteral("<p>just words</p>")), std::nullopt);
    EXPECT_EQ(HtmlTableText::rows(QStringLiteral("<table></table>")), std::nullopt);
    EXPECT_EQ(HtmlTableText::rows(QString()), std::nullopt);
    // A span as large as a hostile page may ask for is held to the limit.
    const std::optional<DelimitedRows> wide
        = HtmlTableText::rows(QStringLiteral("<table><tr><td colspan=999999999>x</td></tr></table>"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->first().size(), HtmlTableText::maximumSpan);
}

TEST(HtmlTableText, SpansMayNotMakeATableLargerThanAnImport)
{
    // A row of `cells` cells of colspan and rowspan 1000, and the 999 rows they cover as empty
    // <tr> elements; then a last row of `tail` (a cell of its own).
    const auto spans = [](int cells, const QString& tail = {}) {
        return QStringLiteral("<table><tr>") + QStringLiteral("<td colspan=1000 rowspan=1000>x</td>").repeated(cells)
            + tail + QStringLiteral("</tr>") + QStringLiteral("<tr></tr>").repeated(999) + QStringLiteral("</table>");
    };
    struct Case {
        const char* what;
        QString html;
        qsizetype width; // 0: refused
    };
    const Case cases[] = {
        { "20 cells: 20,000,000 places", spans(20), 0 },
        { "11 cells: 11,000 columns", spans(11), 0 },
        { "2 cells: 1,999,998 spanned places", spans(2), 0 },
        { "one block and a cell of three columns", spans(1, QStringLiteral("<td colspan=3>y</td>")), 0 },
        { "one block and a cell of two columns, right at the limit", spans(1, QStringLiteral("<td colspan=2>y</td>")),
            1002 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const std::optional<DelimitedRows> rows = HtmlTableText::rows(c.html);
            ASSERT_TRUE(rows);
            EXPECT_EQ(rows->size(), 1000);
            EXPECT_EQ(rows->first().size(), c.width);
            EXPECT_EQ(rows->first().at(1000), QStringLiteral("y"));
            EXPECT_EQ(rows->last().size(), 1000);
        } catch (const SpreadsheetFileError& error) {
            EXPECT_EQ(c.width, 0) << error.what();
            EXPECT_EQ(error.kind(), SpreadsheetFileError::Kind::tableTooLarge);
        }
    }
}

} // namespace
