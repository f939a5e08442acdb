/*
 * Feeds raw cell texts to the functions of GridCellText and compares what they return: a preview
 * on one line, a list of separated values with a count of those left out, badge texts and
 * yes-or-no readings. Each test walks a table of inputs and prints the failing input or its name,
 * and also checks single calls outside the table. Many inputs sit just at or past a length limit.
 * The tests share no state, so they can run in any order.
 */
#include "Grid/GridCellText.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// Builds expected values as well as inputs: 72 times "abcd " is 72 * 5 = 360 characters. A count
// of zero gives an empty text.
QString repeated(const QString& piece, qsizetype times)
{
    QString text;
    for (qsizetype i = 0; i < times; ++i)
        text += piece;
    return text;
}

} // namespace

TEST(GridCellText, TheSingleLinePreviewJoinsTrimmedLinesAndCutsAt360Characters)
{
    struct Case {
        QString text;
        QString preview;
    };
    // The first text splits into four lines, one of them blank. A blank line leaves no space of
    // its own, so the three others are joined by two spaces. A text of exactly 360 characters
    // stays as it is; a longer one gets dots, which come on top of the 360.
    const Case cases[] = {
        { QStringLiteral("  a\r\n\r\n  b  \rc "), QStringLiteral("a b c") },
        { QStringLiteral("one\n\n\ttwo\u2028three"), QStringLiteral("one two three") },
        { QStringLiteral("  \r\n \t "), QString() },
        { QString(), QString() },
        { QStringLiteral("inner  spaces stay"), QStringLiteral("inner  spaces stay") },
        { QString(360, u'x'), QString(360, u'x') },
        { QString(400, u'x'), QString(360, u'x') + QStringLiteral("...") },
        // The limit counts joined lines and the spaces between them.
        { repeated(QStringLiteral("abcd\n"), 80), repeated(QStringLiteral("abcd "), 72) + QStringLiteral("...") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridCellText::singleLinePreview(c.text), c.preview) << c.text.toStdString();

    // Characters are what a reader sees: an accented letter written as two code points, and
    // a flag of two regional indicators, each count once and are never split.
    const QString accented = QStringLiteral("e\u0301");
    const QString text = repeated(accented, 400);
    EXPECT_EQ(GridCellText::singleLinePreview(text), repeated(accented, 360) + QStringLiteral("..."));
    // Past the first stretch of text analysed at once, characters are still read whole.
    const QString mixed = repeated(QStringLiteral("a") + accented, 1400);
    EXPECT_EQ(
        GridCellText::singleLinePreview(mixed), repeated(QStringLiteral("a") + accented, 180) + QStringLiteral("..."));
    // The dashes and the comma take 701 characters, and the 19 accented letters kept bring the
    // total to 720, where the reading stops. The value therefore ends in dots although it is far
    // below its own limit of 120.
    EXPECT_EQ(GridCellText::delimitedPreview(
                  QString(700, u'-') + QStringLiteral(",") + repeated(accented, 30), 12, GridCellText::Duplicates::kept)
                  .values.last(),
        repeated(accented, 19) + QStringLiteral("..."));
    // One flag is four UTF-16 units yet one character. With line breaks, 180 flags and 180 joining
    // spaces fill the limit; without them, 360 flags fit exactly and get no dots.
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    EXPECT_EQ(GridCellText::singleLinePreview(repeated(flag + QStringLiteral("\n"), 361)),
        repeated(flag + QStringLiteral(" "), 180) + QStringLiteral("..."));
    EXPECT_EQ(GridCellText::singleLinePreview(repeated(flag, 360)), repeated(flag, 360));

    // A huge cell is cut without reading all of it.
    const QString huge = QString(5'000'000, u'y') + QStringLiteral("\nnext");
    EXPECT_EQ(GridCellText::singleLinePreview(huge), QString(360, u'y') + QStringLiteral("..."));
}

TEST(GridCellText, TheDelimitedPreviewListsTrimmedValuesWithAHiddenCount)
{
    struct Case {
        const char* name;
        QString text;
        qsizetype maximum;
        bool deduplicate;
        DelimitedPreview preview;
    };
    const QString letters130(130, u'q');
    const QString letters803(803, u'r');
    // Letters and commas alternate, 1999 characters in all. The expected 12 shown and 348 hidden
    // values make 360, at two characters each, so the count covers only the 720 characters read.
    QString thousand;
    for (int i = 0; i < 1000; ++i)
        thousand += (i ? QStringLiteral(",") : QString()) + QChar(u'a' + i % 26);
    QStringList firstTwelve;
    for (int i = 0; i < 12; ++i)
        firstTwelve.append(QString(QChar(u'a' + i)));
    // The expected preview holds the values, the hidden count and whether reading stopped early.
    // Duplicates are matched without regard to case or accent and keep the first spelling; like
    // blank values, they do not add to the hidden count.
    const Case cases[] = {
        { "one of three", QStringLiteral("A, B, C"), 1, false, { { QStringLiteral("A") }, 2, false } },
        { "folded duplicates", QStringLiteral("red, Red, RÉD, blue"), 12, true,
            { { QStringLiteral("red"), QStringLiteral("blue") }, 0, false } },
        { "duplicates kept", QStringLiteral("red, Red"), 12, false,
            { { QStringLiteral("red"), QStringLiteral("Red") }, 0, false } },
        { "blank values", QStringLiteral(" , ,  x ,, \t,"), 12, false, { { QStringLiteral("x") }, 0, false } },
        { "inner spaces", QStringLiteral("  New   York ,Paris"), 12, false,
            { { QStringLiteral("New   York"), QStringLiteral("Paris") }, 0, false } },
        { "a long value", letters130, 12, false, { { QString(120, u'q') + QStringLiteral("...") }, 0, false } },
        { "a thousand values", thousand, 12, false, { firstTwelve, 348, true } },
        { "a run past the scan", letters803, 1, false, { { QString(120, u'r') + QStringLiteral("...") }, 0, true } },
        { "no values asked", QStringLiteral("a"), 0, false, { {}, 0, true } },
        { "nothing", QString(), 0, false, { {}, 0, false } },
        { "empty", QString(), 12, false, { {}, 0, false } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridCellText::delimitedPreview(c.text, c.maximum,
                      c.deduplicate ? GridCellText::Duplicates::dropped : GridCellText::Duplicates::kept),
            c.preview)
            << c.name;

    // White space held before a further character is kept whole even when it takes the value
    // past 120 characters (the character is then dropped); a run of more than 120 is dropped
    // and cuts the value.
    const DelimitedPreview spaced = GridCellText::delimitedPreview(
        QString(118, u'a') + QStringLiteral("   b"), 12, GridCellText::Duplicates::kept);
    // 118 + 3 = 121 characters stand before the dots.
    EXPECT_EQ(spaced.values, QList<QString> { QString(118, u'a') + QStringLiteral("   ...") });
    const DelimitedPreview longGap = GridCellText::delimitedPreview(
        QStringLiteral("a") + QString(121, u' ') + QStringLiteral("b"), 12, GridCellText::Duplicates::kept);
    EXPECT_EQ(longGap.values, QList<QString> { QStringLiteral("ab...") });

    EXPECT_EQ(GridCellText::delimitedValues(QStringLiteral("a, b, c"), 2),
        (QList<QString> { QStringLiteral("a"), QStringLiteral("b") }));
}

TEST(GridCellText, CountBadgesAndBooleanWords)
{
    // With the flag set, the count is a lower bound: 999 gets a plus after it, and zero turns into
    // dots. A negative count reads as zero.
    EXPECT_EQ(GridCellText::countBadgeText(u"+", 0, false), QStringLiteral("+0"));
    EXPECT_EQ(GridCellText::countBadgeText(u"+", 0, true), QStringLiteral("+..."));
    EXPECT_EQ(GridCellText::countBadgeText(u"+", 3, false), QStringLiteral("+3"));
    EXPECT_EQ(GridCellText::countBadgeText(u"", 999, true), QStringLiteral("999+"));
    EXPECT_EQ(GridCellText::countBadgeText(u"", -2, false), QStringLiteral("0"));

    struct Case {
        QString text;
        std::optional<bool> value;
    };
    // The trimmed text must match a word as a whole, whatever its case. The scan limit counts
    // leading blanks too: 31 of them and the letter make 32 characters and pass, while 32 blanks
    // push the letter out.
    const Case cases[] = {
        { QStringLiteral("  yes  "), true },
        { QStringLiteral("YES"), true },
        { QStringLiteral("Checked"), true },
        { QStringLiteral("1"), true },
        { QStringLiteral("y"), true },
        { QStringLiteral("0"), false },
        { QStringLiteral("\tNo\n"), false },
        { QStringLiteral("unchecked"), false },
        { QStringLiteral("yes please"), std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral("maybe"), std::nullopt },
        { QString(31, u' ') + QStringLiteral("y"), true },
        { QString(32, u' ') + QStringLiteral("y"), std::nullopt }, // past the 32 characters scanned
        { QString(40, u'z'), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridCellText::booleanValue(c.text), c.value) << c.text.toStdString();
    EXPECT_EQ(GridCellText::normalizedBooleanToken(u" TRUE "), QStringLiteral("true"));
    // A blank between letters means there is no single word, so the token is empty. The comparison
    // does not tell a null QString from an empty one.
    EXPECT_EQ(GridCellText::normalizedBooleanToken(u"a b"), QString());
}
