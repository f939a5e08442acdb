/*
 * Checks how a JSON path is titled, written as JSON and packed into a text token that reads back
 * as the same path. The first test compares titles, the second pins the exact JSON and token and
 * takes three paths there and back, and the third feeds hand-made tokens to the reader. Reading
 * accepts some forms that writing does not produce, but a token whose content is not a well-formed
 * path gives no value.
 */
#include "Model/Automation/AutomationJSONPath.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <limits>

using namespace zavovoz;

namespace {

using S = AutomationJSONPathSegment;

AutomationJSONPath path(std::initializer_list<S> segments) { return AutomationJSONPath(QList<S>(segments)); }

QString base64Url(const QByteArray& json)
{
    return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

TEST(AutomationJSONPath, Titles)
{
    // Indexes count from 0 and titles from 1, so index 41 reads "Result 42". The largest qint64
    // must gain one as well, which a signed addition would overflow. A path without segments has a
    // title of its own, while a single empty key gives empty text.
    const std::pair<AutomationJSONPath, const char*> rows[] = {
        { path({}), "Whole value" },
        { path({ S::key(QStringLiteral("items")), S::index(0), S::key(QStringLiteral("name")) }),
            "items > Result 1 > name" },
        { path({ S::firstItem(), S::count() }), "First result > Number of results" },
        { path({ S::index(41) }), "Result 42" },
        { path({ S::index(std::numeric_limits<qint64>::max()) }), "Result 9223372036854775808" },
        { path({ S::key(QString()) }), "" },
    };
    for (const auto& [value, title] : rows)
        EXPECT_EQ(value.displayTitle(), QString::fromUtf8(title));
    EXPECT_EQ(
        path({ S::key(QStringLiteral("a")) }).appending(S::count()), path({ S::key(QStringLiteral("a")), S::count() }));
}

TEST(AutomationJSONPath, JsonAndTokenForms)
{
    const AutomationJSONPath data = path({ S::key(QStringLiteral("data")) });
    EXPECT_EQ(QJsonDocument(data.toJson()).toJson(QJsonDocument::Compact),
        QByteArray(R"({"segments":[{"kind":"key","value":"data"}]})"));
    const auto token = data.encodedToken();
    ASSERT_TRUE(token);
    EXPECT_EQ(*token, u"eyJzZWdtZW50cyI6W3sia2luZCI6ImtleSIsInZhbHVlIjoiZGF0YSJ9XX0");
    // The compact JSON has 44 bytes: 14 groups of three give 56 characters, the last two bytes
    // give 3, and no padding follows.
    EXPECT_EQ(token->size(), 59);

    const AutomationJSONPath mixed = path({ S::key(QStringLiteral("ä/b?>")), S::index(-3), S::firstItem(), S::count(),
        S::index(std::numeric_limits<qint64>::max()) });
    // The largest index must come out digit for digit; a detour through double would round it up
    // by one.
    EXPECT_EQ(QJsonDocument(mixed.toJson()).toJson(QJsonDocument::Compact),
        QByteArray(R"({"segments":[{"kind":"key","value":"ä/b?>"},{"kind":"index","value":-3},)"
                   R"({"kind":"firstItem"},{"kind":"count"},{"kind":"index","value":9223372036854775807}]})"));
    for (const AutomationJSONPath& value : { data, mixed, path({}) }) {
        const auto encoded = value.encodedToken();
        ASSERT_TRUE(encoded);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+$")).match(*encoded).hasMatch())
            << encoded->toStdString();
        EXPECT_EQ(AutomationJSONPath::fromToken(*encoded), value);
    }
    EXPECT_NE(qHash(data), qHash(mixed));
    EXPECT_EQ(QSet<AutomationJSONPath>({ data, mixed, data }).size(), 2);
}

TEST(AutomationJSONPath, TokenReading)
{
    const QByteArray dataJson = R"({"segments":[{"kind":"key","value":"data"}]})";
    // Standard Base64 with padding reads too.
    EXPECT_EQ(AutomationJSONPath::fromToken(QString::fromLatin1(dataJson.toBase64())),
        path({ S::key(QStringLiteral("data")) }));
    // A value on a kind that takes none and an unknown member beside "segments" are both ignored.
    EXPECT_EQ(AutomationJSONPath::fromToken(base64Url(R"({"segments":[{"kind":"firstItem","value":7}],"x":1})")),
        path({ S::firstItem() }));
    EXPECT_EQ(AutomationJSONPath::fromToken(base64Url(R"({"segments":[{"value":2,"kind":"index"}]})")),
        path({ S::index(2) }));

    const QString valid = base64Url(dataJson);
    // The first rows break the Base64 itself: a bad length, a foreign character, padding in the
    // middle. The later ones decode to bytes that are no path: a wrong root, an unknown kind, or a
    // value that is absent, of the wrong type or fractional.
    const QString unreadable[] = {
        valid.left(57), // a remainder of 1: three "=" appended, which never decodes
        valid.left(10) + QStringLiteral("*") + valid.mid(11),
        QStringLiteral("AA=A"),
        QString(),
        base64Url(R"({"segs":[]})"),
        base64Url(R"({"segments":[{"kind":"keys","value":"a"}]})"),
        base64Url(R"({"segments":[{"kind":"key"}]})"),
        base64Url(R"({"segments":[{"kind":"key","value":5}]})"),
        base64Url(R"({"segments":[{"kind":"index","value":"5"}]})"),
        base64Url(R"({"segments":[{"kind":"index","value":1.5}]})"),
        base64Url(R"({"segments":{}})"),
        base64Url(R"([{"kind":"count"}])"),
        base64Url("not json"),
    };
    for (const QString& token : unreadable)
        EXPECT_FALSE(AutomationJSONPath::fromToken(token)) << token.toStdString();
}

} // namespace
