/*
 * Finds JSON in a step's text, follows a path into it and writes the value it reaches as text. The
 * source is first split into candidates, the whole text and then what follows a "Body:" line, and
 * the first one that parses is used. The walk replaces the current value segment by segment and
 * throws at the first segment that does not fit, with a title made from the segments visited so
 * far. Scalars are written directly, while arrays and objects go through a recursive JSON writer.
 */
#include "Automation/AutomationJSONSelector.h"

#include "Automation/AutomationJSONSelectionError.h"
#include "Support/TextServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace zavovoz {

namespace {

using Kind = AutomationJSONSelectionError::Kind;

// Shape errors name the value that had the wrong shape (the visited segments without the
// last); a missing value names the whole path that reached past the data.
enum class Reach { owner, whole };

// Needs at least one visited segment, since the owner form drops the last one. With {"items":[1]}
// and the keys items, name, the second step meets a list where it needs an object, so the error
// names the path up to items. If the first segment fails this way, the list is empty and the title
// becomes "Whole value".
[[noreturn]] void fail(Kind kind, const QList<AutomationJSONPathSegment>& visited, Reach reach)
{
    throw AutomationJSONSelectionError(
        kind, AutomationJSONSelector::pathTitle(reach == Reach::whole ? visited : visited.first(visited.size() - 1)));
}

std::optional<QJsonValue> parseOne(const QString& candidate)
{
    // The document parser takes only objects and arrays at the top; a one-element
    // array around the candidate lets bare values through and refuses anything more.
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + candidate.toUtf8() + QByteArray("]"), &error);
    // The size test refuses what the added brackets would otherwise let in: "1,2" becomes a valid
    // array of two, and a blank candidate a valid empty one. Text such as "1],[2" already fails in
    // the parser.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

QString numberText(const QJsonValue& value)
{
    const double number = value.toDouble();
    // Integral values print without a fraction or exponent, so 3.0 gives "3". The bound is 2^63,
    // the first double too large for qint64, and it must be tested before the cast, which is
    // undefined beyond that range. toInteger returns the stored integer where there is one, so
    // digits a double cannot hold are kept; the cast value is only its fallback.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9223372036854775808.0)
        return QString::number(value.toInteger(static_cast<qint64>(number)));
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // whatever the locale: 0.1 gives "0.1". That form fits well within the buffer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, number);
    return QString::fromLatin1(buffer, written.ptr - buffer);
}

void appendString(QString& out, const QString& text)
{
    out += u'"';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'/':
            out += QStringLiteral("\\/");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        case u'\b':
            out += QStringLiteral("\\b");
            break;
        case u'\f':
            out += QStringLiteral("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                out += c;
        }
    }
    out += u'"';
}

void appendJson(QString& out, const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += QStringLiteral("null");
        break;
    case QJsonValue::Bool:
        out += value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case QJsonValue::Double:
        out += numberText(value);
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        out += u'[';
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0)
                out += u',';
            appendJson(out, array.at(i));
        }
        out += u']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList names = object.keys();
        // A fixed member order gives equal objects the same text. Names compare by UTF-16 unit, so
        // "B" comes before "a".
        std::sort(names.begin(), names.end());
        out += u'{';
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (i > 0)
                out += u',';
            appendString(out, names.at(i));
            out += u':';
            appendJson(out, object.value(names.at(i)));
        }
        out += u'}';
        break;
    }
    }
}

} // namespace

QStringList AutomationJSONSelector::jsonCandidates(QStringView text)
{
    const QString trimmed = TextServices::trimmed(text);
    if (trimmed.isEmpty())
        return {};
    QStringList candidates { trimmed };
    // The marker with a leading line feed is tried first, so that "Body:" at the start of a line
    // wins over one that ends a line of other text. The shorter marker then covers a text that
    // begins with "Body:". The first match counts, so a later "Body:" line inside the body stays
    // part of it.
    QString marker = QStringLiteral("\nBody:\n");
    qsizetype at = trimmed.indexOf(marker);
    if (at < 0) {
        marker = QStringLiteral("Body:\n");
        at = trimmed.indexOf(marker);
    }
    if (at >= 0)
        candidates.append(TextServices::trimmed(QStringView(trimmed).mid(at + marker.size())));
    return candidates;
}

std::optional<QJsonValue> AutomationJSONSelector::parseJSON(QStringView text)
{
    for (const QString& candidate : jsonCandidates(text)) {
        if (auto value = parseOne(candidate))
            return value;
    }
    return std::nullopt;
}

QJsonValue AutomationJSONSelector::select(const QJsonValue& value, const AutomationJSONPath& path)
{
    QJsonValue current = value;
    QList<AutomationJSONPathSegment> visited;
    for (const AutomationJSONPathSegment& segment : path.segments()) {
        // Added before the segment is tried, because fail() expects the failing segment to be the
        // last one visited.
        visited.append(segment);
        switch (segment.kind()) {
        case AutomationJSONPathSegment::Kind::key: {
            if (!current.isObject())
                fail(Kind::expectedObject, visited, Reach::owner);
            const QJsonObject object = current.toObject();
            const auto member = object.constFind(segment.keyName());
            if (member == object.constEnd())
                fail(Kind::missingValue, visited, Reach::whole);
            current = *member;
            break;
        }
        case AutomationJSONPathSegment::Kind::index: {
            if (!current.isArray())
                fail(Kind::expectedList, visited, Reach::owner);
            const QJsonArray array = current.toArray();
            // Positions count from 0 and do not wrap: in a list of two, 0 and 1 are valid, while
            // -1 and 2 are missing values.
            if (segment.indexPosition() < 0 || segment.indexPosition() >= array.size())
                fail(Kind::missingValue, visited, Reach::whole);
            current = array.at(segment.indexPosition());
            break;
        }
        case AutomationJSONPathSegment::Kind::firstItem: {
            if (!current.isArray())
                fail(Kind::expectedList, visited, Reach::owner);
            const QJsonArray array = current.toArray();
            if (array.isEmpty())
                fail(Kind::emptyList, visited, Reach::owner);
            current = array.first();
            break;
        }
        case AutomationJSONPathSegment::Kind::count:
            // Counts the items of a list or the members of an object. A string, number, bool or
            // null has no count and is reported as a missing value; the result is a number, so a
            // key or index after it fails.
            if (current.isArray())
                current = static_cast<qint64>(current.toArray().size());
            else if (current.isObject())
                current = static_cast<qint64>(current.toObject().size());
            else
                fail(Kind::missingValue, visited, Reach::whole);
            break;
        }
    }
    return current;
}

QString AutomationJSONSelector::text(const QJsonValue& value)
{
    switch (value.type()) {
    // Only a selected null becomes empty text; one inside an array or object is written as "null"
    // by appendJson. Likewise a selected string is returned bare, but a nested one is quoted and
    // escaped.
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QString();
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return numberText(value);
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    QString out;
    appendJson(out, value);
    return out;
}

QString AutomationJSONSelector::selectText(QStringView source, const AutomationJSONPath& path)
{
    for (const QString& candidate : jsonCandidates(source)) {
        // The first candidate that parses decides. If the path does not fit it, the error from
        // select() goes to the caller and the next candidate is not tried; noJSON is left for a
        // source in which nothing parses.
        if (const auto value = parseOne(candidate))
            return text(select(*value, path));
    }
    throw AutomationJSONSelectionError::noJSON();
}

QString AutomationJSONSelector::pathTitle(const QList<AutomationJSONPathSegment>& segments)
{
    const QString title = AutomationJSONPath::segmentTitles(segments);
    return title.isEmpty() ? QStringLiteral("Whole value") : title;
}

} // namespace zavovoz
