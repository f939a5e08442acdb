/*
 * Checks cell addresses and ranges: column letters, references such as B12, ordering, enumeration
 * and JSON. Rows and columns count from 1, and the two kinds of input are treated differently:
 * numbers given to the ordinary constructor are clamped to 1, while text that names no valid cell
 * is refused. Values read from JSON or built with the unclamped and as-written factories keep
 * their numbers and corner order, so code that walks a range has to sort and clamp the corners
 * itself.
 */
#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/ModelDecodingError.h"

#include <QHash>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// Text that does not parse would become an empty object, which the readers also refuse, so the
// failing cases need valid JSON to test what they mean to.
QJsonValue json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

QStringList a1List(const QList<CellAddress>& addresses)
{
    QStringList texts;
    for (const CellAddress& address : addresses)
        texts.append(address.a1Reference());
    return texts;
}

TEST(CellAddressTest, ColumnLettersAreBijectiveBase26)
{
    // There is no zero digit: Z is 26 and AA is 27. XFD is 24 * 676 + 6 * 26 + 4 = 16384. Columns
    // below 1 are shown as A.
    const struct {
        qint64 column;
        const char* letters;
    } cases[] = { { 1, "A" }, { 26, "Z" }, { 27, "AA" }, { 52, "AZ" }, { 53, "BA" }, { 702, "ZZ" }, { 703, "AAA" },
        { 16384, "XFD" }, { 0, "A" }, { -5, "A" } };
    for (const auto& c : cases) {
        EXPECT_EQ(CellAddress::columnLetters(c.column), QLatin1String(c.letters)) << c.column;
        // The clamped rows are left out, since A reads back as 1 and not as 0 or -5.
        if (c.column >= 1) {
            EXPECT_EQ(CellAddress::columnNumber(QString::fromLatin1(c.letters)), c.column) << c.letters;
        }
    }
    // The largest column and its letters convert both ways.
    const qint64 largest = std::numeric_limits<qint64>::max();
    EXPECT_EQ(CellAddress::columnNumber(CellAddress::columnLetters(largest)), largest);
}

TEST(CellAddressTest, ColumnNumberRefusesAnythingButLetters)
{
    EXPECT_EQ(CellAddress::columnNumber(u"aa"), 27);
    EXPECT_EQ(CellAddress::columnNumber(u"xfd"), 16384);
    // Letters outside A to Z are refused even though Unicode counts them as letters. The run of Z
    // is refused for its size: thirteen still fit into qint64, at about 2.6e18, but fourteen would
    // need about 6.7e19.
    for (const char16_t* text : { u"", u"1", u"A1", u"-", u"$A", u"Ä", u"Ω", u"ZZZZZZZZZZZZZZ" })
        EXPECT_FALSE(CellAddress::columnNumber(text).has_value()) << QString::fromUtf16(text).toStdString();
}

TEST(CellAddressTest, ParsesA1References)
{
    // Space around the text is trimmed, including the no-break space and the paragraph separator,
    // but space inside is not allowed. The row may have leading zeros or one plus sign. Row 0 is
    // refused here, not clamped to 1, and so is a row too large for qint64.
    const struct {
        const char16_t* text;
        std::optional<std::pair<qint64, qint64>> expected; // row, column
    } cases[] = {
        { u" b12\n", std::pair<qint64, qint64> { 12, 2 } },
        { u"A03", std::pair<qint64, qint64> { 3, 1 } },
        { u"A+3", std::pair<qint64, qint64> { 3, 1 } },
        { u"XFD1048576", std::pair<qint64, qint64> { 1048576, 16384 } },
        { u"\u00A0C7\u2029", std::pair<qint64, qint64> { 7, 3 } },
        { u"A0", std::nullopt },
        { u"A-3", std::nullopt },
        { u"A", std::nullopt },
        { u"12", std::nullopt },
        { u"$A$1", std::nullopt },
        { u"A1.5", std::nullopt },
        { u"A 1", std::nullopt },
        { u"1A", std::nullopt },
        { u"AB12C", std::nullopt },
        { u"ÄB1", std::nullopt },
        { u"A+-1", std::nullopt },
        { u"A99999999999999999999", std::nullopt },
        { u"", std::nullopt },
    };
    for (const auto& c : cases) {
        const auto address = CellAddress::fromA1Reference(c.text);
        const std::string label = QString::fromUtf16(c.text).toStdString();
        // Has to be an ASSERT: if only the address had a value, the lines below would dereference
        // an empty expectation.
        ASSERT_EQ(address.has_value(), c.expected.has_value()) << label;
        if (address) {
            EXPECT_EQ(address->row, c.expected->first) << label;
            EXPECT_EQ(address->column, c.expected->second) << label;
        }
    }
    EXPECT_EQ(CellAddress(12, 2).a1Reference(), QStringLiteral("B12"));
}

TEST(CellAddressTest, InitialiserClampsAndOrderIsRowMajor)
{
    EXPECT_EQ(CellAddress(0, -4), CellAddress(1, 1));
    // The row decides first, so column 5 of row 1 comes before column 1 of row 2.
    EXPECT_LT(CellAddress(1, 5), CellAddress(2, 1));
    EXPECT_LT(CellAddress(2, 1), CellAddress(2, 3));
    EXPECT_GE(CellAddress(2, 3), CellAddress(2, 3));
    QHash<CellAddress, int> hash;
    hash.insert(CellAddress(3, 4), 1);
    hash.insert(CellAddress(4, 3), 2);
    EXPECT_EQ(hash.value(CellAddress(3, 4)), 1);
    EXPECT_EQ(hash.value(CellAddress(4, 3)), 2);
}

TEST(CellAddressTest, ParsesRangesKeepingCornersAsWritten)
{
    // A colon with one side empty means a single cell, but a colon alone means nothing. A second
    // colon or one bad corner refuses the whole text. C4:A1 keeps its order, as the corners are
    // not sorted on reading.
    const struct {
        const char* text;
        const char* start; // empty when none
        const char* end;
    } cases[] = {
        { "B3", "B3", "B3" },
        { "C4:A1", "C4", "A1" },
        { "A1:", "A1", "A1" },
        { ":A1", "A1", "A1" },
        { " A1 : B2 ", "A1", "B2" },
        { ":", "", "" },
        { "", "", "" },
        { "A1:B2:C3", "", "" },
        { "A1::B2", "", "" },
        { "A1:B0", "", "" },
    };
    for (const auto& c : cases) {
        const auto range = CellRange::fromA1Range(QString::fromLatin1(c.text));
        ASSERT_EQ(range.has_value(), *c.start != '\0') << c.text;
        if (range) {
            EXPECT_EQ(range->start.a1Reference(), QLatin1String(c.start)) << c.text;
            EXPECT_EQ(range->end.a1Reference(), QLatin1String(c.end)) << c.text;
        }
    }
}

TEST(CellAddressTest, EnumerationOrdersCornersRowMajor)
{
    // The start lies to the right of the end. Enumeration takes rows 1 to 2 and columns 1 to 3,
    // and finishes one row before the next.
    const CellRange stored = CellRange::asWritten(CellAddress(1, 3), CellAddress(2, 1));
    EXPECT_EQ(a1List(stored.cellAddresses()), QStringList({ "A1", "B1", "C1", "A2", "B2", "C2" }));
    EXPECT_EQ(a1List(CellRange(CellAddress(4, 2), CellAddress(4, 2)).cellAddresses()), QStringList({ "B4" }));
    // Corners read from JSON may lie below 1; enumeration clamps them like the initialiser.
    const CellRange decoded = CellRange::fromJson(json(R"({"start":{"row":0,"column":0},"end":{"row":1,"column":2}})"));
    EXPECT_EQ(a1List(decoded.cellAddresses()), QStringList({ "A1", "B1" }));

    // Unlike asWritten, this constructor sorts rows and columns separately, so neither resulting
    // corner is one that was passed in.
    const CellRange normalised(CellAddress(5, 1), CellAddress(2, 4));
    EXPECT_EQ(normalised.start, CellAddress(2, 1));
    EXPECT_EQ(normalised.end, CellAddress(5, 4));
}

TEST(CellAddressTest, JsonIsStrictAndKeepsStoredNumbers)
{
    const CellRange range = CellRange::asWritten(CellAddress(7, 3), CellAddress(2, 9));
    // QJsonObject keeps its keys sorted, which is why "end" precedes "start" and "column" precedes
    // "row".
    EXPECT_EQ(QJsonDocument(range.toJson()).toJson(QJsonDocument::Compact),
        QByteArray(R"({"end":{"column":9,"row":2},"start":{"column":3,"row":7}})"));
    EXPECT_EQ(CellRange::fromJson(range.toJson()), range);
    // The expected value needs the unclamped factory, because the ordinary constructor would turn
    // it into (1, 1).
    EXPECT_EQ(CellAddress::fromJson(json(R"({"row":0,"column":-2})")), CellAddress::unclamped(0, -2));

    for (const char* text : { R"({"row":1})", R"({"column":1})", R"({"row":"1","column":1})",
             R"({"row":1.5,"column":1})", R"({"row":null,"column":1})" })
        EXPECT_THROW(CellAddress::fromJson(json(text)), ModelDecodingError) << text;
    EXPECT_THROW(CellAddress::fromJson(QJsonValue(3)), ModelDecodingError);
    EXPECT_THROW(CellRange::fromJson(json(R"({"start":{"row":1,"column":1}})")), ModelDecodingError);
}

} // namespace
