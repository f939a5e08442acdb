/*
 * Turns a path into a JSON value into display text, a JSON object or a compact token for
 * templates, and back. A token is the path's compact JSON in Base64url; reading one reverses the
 * steps, and a failure at any of them gives no path. Reading the JSON object directly throws
 * instead, and the token reader turns that exception into none.
 */
#include "Model/Automation/AutomationJSONPath.h"

#include "Model/Automation/AutomationJson.h"
#include "Model/ModelDecodingError.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

namespace zavovoz {

namespace {

bool isBase64Character(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/';
}

// Strict standard Base64: whole groups of four, padding only as the last one or two.
std::optional<QByteArray> decodeStrictBase64(const QString& text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Counts the equals signs at the end. One further forward is not counted and fails the
    // character check below.
    qsizetype padding = 0;
    while (padding < text.size() && text.at(text.size() - 1 - padding) == u'=')
        ++padding;
    if (padding > 2)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size() - padding; ++i) {
        if (!isBase64Character(text.at(i)))
            return std::nullopt;
    }
    // The checks above leave only ASCII characters, so the Latin-1 conversion loses nothing.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

} // namespace

AutomationJSONPath::AutomationJSONPath(QList<AutomationJSONPathSegment> segments)
    : m_segments(std::move(segments))
{
}

AutomationJSONPath AutomationJSONPath::appending(const AutomationJSONPathSegment& segment) const
{
    AutomationJSONPath path = *this;
    path.m_segments.append(segment);
    return path;
}

QString AutomationJSONPath::displayTitle() const
{
    return m_segments.isEmpty() ? QStringLiteral("Whole value") : segmentTitles(m_segments);
}

QString AutomationJSONPath::segmentTitles(const QList<AutomationJSONPathSegment>& segments)
{
    QStringList titles;
    for (const AutomationJSONPathSegment& segment : segments)
        titles.append(segment.displayTitle());
    // A key "items" followed by the first item reads "items > First result".
    return titles.join(QStringLiteral(" > "));
}

std::optional<QString> AutomationJSONPath::encodedToken() const
{
    const QByteArray json = QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
    if (json.isEmpty())
        return std::nullopt;
    // For the path without segments the JSON is {"segments":[]}, 15 bytes, which gives a token of
    // 20 characters.
    return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<AutomationJSONPath> AutomationJSONPath::fromToken(QStringView token)
{
    QString text = token.toString();
    // Maps the URL alphabet onto the standard one, so both forms pass the same strict decoder.
    text.replace(u'-', u'+').replace(u'_', u'/');
    // Restores the dropped padding: 10 characters get two signs. A length of 5 would get three,
    // which the decoder rejects, as no byte sequence encodes to that length.
    while (text.size() % 4 != 0)
        text.append(u'=');
    const auto bytes = decodeStrictBase64(text);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    try {
        // A document that holds an array gives an empty object here, so it fails on the missing
        // "segments" key and ends as none.
        return fromJson(document.object());
    } catch (const ModelDecodingError&) {
        return std::nullopt;
    }
}

QJsonObject AutomationJSONPath::toJson() const
{
    return { { QStringLiteral("segments"), AutomationJson::fromList(m_segments) } };
}

AutomationJSONPath AutomationJSONPath::fromJson(const QJsonValue& json)
{
    const QJsonObject object = WorkbookJsonFields::toObject(json, QStringLiteral("path"));
    // Has to come before the next line, which dereferences an optional list.
    WorkbookJsonFields::required(object, "segments");
    return AutomationJSONPath(*AutomationJson::optionalList<AutomationJSONPathSegment>(object, "segments"));
}

size_t qHash(const AutomationJSONPath& path, size_t seed)
{
    // Hashes the segments in order, in line with the equality of paths; a path without segments
    // hashes to the seed.
    return qHashRange(path.segments().begin(), path.segments().end(), seed);
}

} // namespace zavovoz
