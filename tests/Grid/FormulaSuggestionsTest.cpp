// The formula suggestion rules as plain code: the two catalogues, the name being typed at the
// caret, the prefix filter, taking an entry, the wrapping highlight, the list's placement, and
// the closing parentheses a commit adds.
#include "Grid/FormulaSuggestions.h"
#include "Grid/SpreadsheetGridView.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

QStringList names(const QList<FormulaSuggestion>& entries)
{
    QStringList out;
    for (const FormulaSuggestion& entry : entries)
        out.append(entry.name);
    return out;
}

// The inserted names of what is offered at the end of the text ("|" marks another caret).
QStringList offered(QString text)
{
    qsizetype caret = text.indexOf(u'|');
    if (caret < 0)
        caret = text.size();
    else
        text.remove(caret, 1);
    QStringList out;
    for (const FormulaSuggestion& entry : FormulaSuggestions::formulaSuggestions(text, caret))
        out.append(entry.insertText);
    return out;
}

} // namespace

TEST(FormulaSuggestions, TheStartCatalogueHoldsEveryFunctionAndTheNestedOneLeavesOutWholeCellFunctions)
{
    const QList<FormulaSuggestion> start = FormulaSuggestions::formulaStartSuggestions();
    ASSERT_EQ(start.size(), 20);
    EXPECT_EQ(start.first(), (FormulaSuggestion { "SUM(range)", "Add numbers", "SUM(", 4 }));
    EXPECT_EQ(start.at(4), (FormulaSuggestion { "COUNT(range)", "Count numbers", "COUNT(", 6 }));
    EXPECT_EQ(start.at(5),
        (FormulaSuggestion { "IF(condition, valueIfTrue, [valueIfFalse])", "Conditional value", "IF(", 3 }));
    EXPECT_EQ(start.at(18),
        (FormulaSuggestion { "CHECKURL(url)", "Returns status code (200, 404...) or #OFFLINE", "CHECKURL(", 9 }));
    const FormulaSuggestion ai = start.last();
    EXPECT_EQ(ai, (FormulaSuggestion { "AI.PROMPT(\"task\", range)", "Run Local AI", "AI.PROMPT(\"\", ", 11 }));
    EXPECT_EQ(ai.name.size(), 24);
    EXPECT_EQ(ai.insertText.size(), 14);

    const QList<FormulaSuggestion> nested = FormulaSuggestions::nestedFormulaSuggestions();
    ASSERT_EQ(nested.size(), 18);
    EXPECT_EQ(nested.mid(0, 17), start.mid(0, 17));
    EXPECT_FALSE(names(nested).contains("CHECKURL(url)"));
    EXPECT_EQ(nested.last().insertText, "ISBLANK(");
}

TEST(FormulaSuggestions, TheTypedNameFiltersTheCatalogueThatItsPlaceCallsFor)
{
    struct Case {
        QString text;
        QStringList offered;
    };
    const QStringList nestedAll = [] {
        QStringList all;
        for (const FormulaSuggestion& entry : FormulaSuggestions::nestedFormulaSuggestions())
            all.append(entry.insertText);
        return all;
    }();
    const QList<Case> cases {
        { "=SU", { "SUM(", "SUBSTITUTE(" } },
        { "=su", { "SUM(", "SUBSTITUTE(" } },
        { "=CH", { "CHECKURL(" } },
        { "=AIP", { "AI.PROMPT(\"\", " } },
        { "=AI", { "AI.PROMPT(\"\", " } },
        { "=SUM(", nestedAll },
        { "=IF(A1>0, CH", {} },
        { "=IF(A1>0, LE", { "LEFT(", "LEN(" } },
        { "=A1+  M", { "MIN(", "MAX(", "MID(" } },
        { "=IF(x,\n  up", { "UPPER(" } },
        { "=AI.", {} },
        { "=A1", {} },
        { "=SUM(A1) SU", {} },
        { "=IF(\"SU", {} },
        { "=IF(\"a\" & SU", { "SUM(", "SUBSTITUTE(" } },
        { "=IF(\"a\\\" SU", {} },
        { "SU", {} },
        { "=SU|M", { "SUM(", "SUBSTITUTE(" } },
        { "|=SU", {} },
        { "=ZZ", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(offered(c.text), c.offered) << qPrintable(c.text);
    EXPECT_EQ(offered("=").size(), 20);
    EXPECT_EQ(offered("= ").size(), 18) << "a name after a space no longer starts the formula";
}

TEST(FormulaSuggestions, TheTokenIsTheRunOfLettersBeforeTheCaret)
{
    EXPECT_EQ(FormulaSuggestions::functionNameToken(u"=SUM(A1, AVE", 12), (GridTextSpan { 9, 3 }));
    EXPECT_EQ(FormulaSuggestions::functionNameToken(u"=", 1), (GridTextSpan { 1, 0 }));
    EXPECT_EQ(FormulaSuggestions::functionNameToken(u"=\u00e9t\u00e9", 4), (GridTextSpan { 1, 3 }));
    EXPECT_FALSE(FormulaSuggestions::functionNameToken(u"=SU", 0));
    EXPECT_FALSE(FormulaSuggestions::functionNameToken(u"=SU", 4));
    // A character outside the basic plane ends the run and is no separator.
    EXPECT_FALSE(FormulaSuggestions::functionNameToken(u"=\U0001D400SU", 5));
}

TEST(FormulaSuggestions, TakingAnEntryReplacesTheTypedNameAndPlacesTheCaret)
{
    struct Case {
        QString text;
        qsizetype caret;
        int entry; // in the start catalogue
        QString result;
        qsizetype resultCaret;
    };
    const QList<Case> cases {
        { "=SU", 3, 0, "=SUM(", 5 },
        { "=aip", 4, 19, "=AI.PROMPT(\"\", ", 12 },
        { "=", 1, 5, "=IF(", 4 },
        { "=IF(A1>0, le", 12, 7, "=IF(A1>0, LEFT(", 15 },
        // Only the letters before the caret are replaced.
        { "=SUxyz", 3, 0, "=SUM(xyz", 5 },
    };
    const QList<FormulaSuggestion> start = FormulaSuggestions::formulaStartSuggestions();
    for (const Case& c : cases) {
        const std::optional<FormulaSuggestions::Acceptance> accepted
            = FormulaSuggestions::accept(c.text, c.caret, start.at(c.entry));
        ASSERT_TRUE(accepted) << qPrintable(c.text);
        EXPECT_EQ(*accepted, (FormulaSuggestions::Acceptance { c.result, c.resultCaret })) << qPrintable(c.text);
    }
    EXPECT_FALSE(FormulaSuggestions::accept(u"plain", 5, start.first()));
    EXPECT_FALSE(FormulaSuggestions::accept(u"=A1", 3, start.first()));
}

TEST(FormulaSuggestions, TheHighlightWrapsAtBothEnds)
{
    EXPECT_EQ(FormulaSuggestions::movedIndex(19, 1, 20), 0);
    EXPECT_EQ(FormulaSuggestions::movedIndex(0, -1, 20), 19);
    EXPECT_EQ(FormulaSuggestions::movedIndex(3, 1, 20), 4);
    EXPECT_EQ(FormulaSuggestions::movedIndex(0, 1, 1), 0);
    EXPECT_EQ(FormulaSuggestions::movedIndex(5, -1, 0), 0);
}

TEST(FormulaSuggestions, TheListGoesBelowTheEditorUnlessThereIsMoreRoomAbove)
{
    // A visible area from y 100 to 700; the pinned header takes its first 38 points.
    const QRectF area(0, 100, 1100, 600);
    const auto frame = [&](qsizetype count, double editorTop, double editorHeight = 34) {
        return FormulaSuggestions::listFrame(count, QRectF(250, editorTop, 0, editorHeight), area, 38);
    };
    EXPECT_EQ(FormulaSuggestions::wantedListHeight(2), 74);
    EXPECT_EQ(FormulaSuggestions::wantedListHeight(9), 242);
    EXPECT_EQ(FormulaSuggestions::wantedListHeight(20), 242);
    // Room below: under the editor, 4 points apart, 318 wide at the caret's x.
    EXPECT_EQ(frame(20, 200), QRectF(250, 238, 318, 242));
    // Little room below and more above: over the editor, as tall as the room allows.
    EXPECT_EQ(frame(20, 600), QRectF(250, 354, 318, 242));
    EXPECT_EQ(frame(20, 300, 360), QRectF(250, 138, 318, 158));
    // More room below than above though not enough: below, cut to the room.
    EXPECT_EQ(frame(20, 160, 340), QRectF(250, 504, 318, 196));
    // Never shorter than one row, even where there is less room.
    EXPECT_EQ(frame(3, 150, 540), QRectF(250, 150 - 4 - 28, 318, 28));
    // A caret near the right edge keeps the whole list in sight.
    EXPECT_EQ(FormulaSuggestions::listFrame(2, QRectF(1000, 200, 0, 34), area, 38), QRectF(782, 238, 318, 74));
    EXPECT_EQ(FormulaSuggestions::listFrame(2, QRectF(100, 200, 0, 34), QRectF(40, 100, 200, 600), 38).left(), 40);
}

TEST(FormulaSuggestions, ACommitClosesTheParenthesesOfAKnownFunctionOutsideQuotes)
{
    struct Case {
        QString text;
        bool known;
        int unclosed;
    };
    const QList<Case> cases {
        { "=SUM(A1:B3", true, 1 },
        { "=IF(LEFT(A1, 2", true, 2 },
        { "=sum(a1", true, 1 },
        { "=A1+(B1", false, 1 },
        { "=CONCATENATE(\"(\", A1", true, 1 },
        { "=CONCATENATE(\"a\\\"(\", A1", true, 1 },
        { "=LEN(A1))", true, 0 },
        { "=AI.PROMPT(\"task\", A1", true, 1 },
        { "=aiprompt(\"task\", A1", true, 1 },
        { "SUM(A1", false, 1 },
        { "=CONCATENATE(\u201c(\u201d, A1", true, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormulaSuggestions::isFormulaWithKnownFunction(c.text), c.known) << qPrintable(c.text);
        EXPECT_EQ(FormulaSuggestions::unclosedParenthesisCount(c.text), c.unclosed) << qPrintable(c.text);
    }
}
