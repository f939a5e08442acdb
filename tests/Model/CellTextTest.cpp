/*
 * Checks a text type that keeps short ASCII text inside the object and any other text in a second
 * form. One table of texts, each with the form it must take, drives all three tests. They require
 * that the form depends on the content alone, however the text was made, and that copies stay
 * independent and JSON brings back the same form. Equality and hashing rely on this rule.
 */
#include "Model/CellText.h"
#include "Model/Cell.h"

#include <QHashFunctions>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

struct TextCase {
    const char* name;
    QString text;
    bool inPlace;
};

// The room in place and one past it, a code unit at or above 0x80 at either end, the edges of
// ASCII, an embedded U+0000, formulas and numbers.
QList<TextCase> textCases()
{
    // The rows that take 30 letters and add one count on a capacity of 31, so they have to follow
    // if it changes. The long formula has 32 characters and misses the room by one.
    const QString longest(CellText::inPlaceCapacity, u'x');
    return {
        { "empty", QString(), true },
        { "one letter", QStringLiteral("a"), true },
        { "longest in place", longest, true },
        { "one past the room", longest + u'y', false },
        { "same length, other last letter", longest.left(30) + u'z', true },
        { "non-ASCII first", QStringLiteral("\u00e9") + longest.left(30), false },
        { "non-ASCII last", longest.left(30) + QStringLiteral("\u00e9"), false },
        { "short non-ASCII", QStringLiteral("caf\u00e9"), false },
        { "U+007F last", QStringLiteral("del\u007f"), true },
        { "U+0080 last", QStringLiteral("pad\u0080"), false },
        { "embedded U+0000", QString::fromUtf16(u"a\0b", 3), true },
        { "formula", QStringLiteral("=A1+1"), true },
        { "long formula", QStringLiteral("=SUM(A1:A100)+AVERAGE(B1:B100)*2"), false },
        { "number", QStringLiteral("123456.5"), true },
        { "padded number", QStringLiteral(" 42 "), true },
        { "bench text", QStringLiteral("Item 123456 of field 3"), true },
    };
}

TEST(CellTextTest, EveryRoadGivesOneFormEqualAndHashedAlike)
{
    const QList<TextCase> cases = textCases();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Moving from a copy leaves the text in the table intact for the comparisons below.
        QString moved = c.text;
        const QList<CellText> roads { CellText(c.text), CellText(std::move(moved)), CellText(QStringView(c.text)),
            CellText::fromUtf8(c.text.toUtf8()) };
        for (const CellText& text : roads) {
            EXPECT_EQ(text.isInPlace(), c.inPlace);
            EXPECT_EQ(text.toString(), c.text);
            EXPECT_EQ(QString(text), c.text);
            EXPECT_EQ(text.size(), c.text.size());
            EXPECT_EQ(text.isEmpty(), c.text.isEmpty());
            EXPECT_TRUE(text == c.text);
            EXPECT_TRUE(text == QStringView(c.text));
            EXPECT_TRUE(text == roads.front());
            // A fixed seed on both sides, since hashes are only comparable under the same seed.
            EXPECT_EQ(qHash(text, 7), qHash(roads.front(), 7));
            EXPECT_EQ(text.startsWith(u'='), c.text.startsWith(u'='));
            EXPECT_EQ(text.isBlank(), c.text.trimmed().isEmpty());
            // The callback copies the view into a QString, so nothing refers to the lent
            // characters after it returns.
            EXPECT_EQ(text.withUtf16([](QStringView view) { return view.toString(); }), c.text);
            EXPECT_EQ(Cell::inferType(text), Cell::inferType(c.text));
        }
        // Texts that differ never compare equal, whatever form either has.
        for (const TextCase& other : cases) {
            // Covers pairs within one form and across both, such as two texts of 31 letters that
            // differ only in the last.
            if (other.text != c.text) {
                EXPECT_FALSE(roads.front() == CellText(other.text)) << other.name;
                EXPECT_FALSE(roads.front() == other.text) << other.name;
            }
        }
    }
}

TEST(CellTextTest, ACopyKeepsItsTextWhenTheOriginalChanges)
{
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        Cell original = Cell::fromRawValue(c.text);
        const Cell copy = original;
        CellText assigned;
        assigned = original.rawValue;
        // If the copies shared storage that is changed in place, both checks below would see the
        // new text.
        original.rawValue = QStringLiteral("changed");
        EXPECT_EQ(copy.rawValue.toString(), c.text);
        EXPECT_EQ(assigned.toString(), c.text);
        CellText moved(std::move(assigned));
        EXPECT_EQ(moved.toString(), c.text);
        const CellText& same = moved;
        // Through the reference the object is assigned to itself, so it must not give up its text
        // before reading it.
        moved = same;
        EXPECT_EQ(moved.toString(), c.text);
        // The new text has 39 characters and cannot stay in place, so the object changes form or
        // replaces its storage, and the earlier copy must not notice.
        moved = CellText(QStringLiteral("a text far too long to be kept in place"));
        EXPECT_EQ(copy.rawValue.toString(), c.text);
    }
}

TEST(CellTextTest, ACellRoundTripsThroughJsonInTheSameForm)
{
    for (const TextCase& c : textCases()) {
        SCOPED_TRACE(c.name);
        const Cell cell = Cell::fromRawValue(c.text);
        const Cell decoded = Cell::fromJson(cell.toJson());
        EXPECT_EQ(decoded, cell);
        EXPECT_EQ(qHash(decoded), qHash(cell));
        // Decoding has to choose the form anew from the content; equal text in the wrong form
        // would break the rule.
        EXPECT_EQ(decoded.rawValue.isInPlace(), c.inPlace);
        EXPECT_EQ(decoded.rawValue.toString(), c.text);
    }
}

} // namespace
