#include "Cloud/CloudJson.h"

#include "Support/UuidText.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <limits>

namespace zavovoz::cloud {

CloudDecodingError::CloudDecodingError(QString place, const QString& problem)
    : ZavovozError((place.isEmpty() ? QStringLiteral("(document)") : place) + QStringLiteral(": ") + problem)
    , m_place(std::move(place))
{
}

namespace json {

QString joined(const QString& place, const char* key)
{
    return place.isEmpty() ? QString::fromLatin1(key) : place + QLatin1Char('.') + QLatin1String(key);
}

QString indexed(const QString& place, qsizetype index)
{
    return place + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

void fail(const QString& place, const QString& problem) { throw CloudDecodingError(place, problem); }

void read(const QJsonValue& value, QString& out, const QString& place)
{
    if (!value.isString())
        fail(place, QStringLiteral("expected a string"));
    out = value.toString();
}

void read(const QJsonValue& value, qint64& out, const QString& place)
{
    // Two sentinels tell a whole number that happens to equal one of them from no whole number.
    constexpr qint64 first = std::numeric_limits<qint64>::min();
    constexpr qint64 second = std::numeric_limits<qint64>::max();
    const qint64 a = value.toInteger(first);
    const qint64 b = value.toInteger(second);
    if (!value.isDouble() || a != b)
        fail(place, QStringLiteral("expected an integer"));
    out = a;
}

void read(const QJsonValue& value, bool& out, const QString& place)
{
    if (!value.isBool())
        fail(place, QStringLiteral("expected a boolean"));
    out = value.toBool();
}

void read(const QJsonValue& value, double& out, const QString& place)
{
    if (!value.isDouble())
        fail(place, QStringLiteral("expected a number"));
    out = value.toDouble();
}

void read(const QJsonValue& value, QUuid& out, const QString& place)
{
    if (!value.isString())
        fail(place, QStringLiteral("expected a UUID string"));
    const auto id = UuidText::parse(value.toString());
    if (!id)
        fail(place, QStringLiteral("not a UUID"));
    out = *id;
}

void read(const QJsonValue& value, QStringList& out, const QString& place)
{
    if (!value.isArray())
        fail(place, QStringLiteral("expected an array"));
    const QJsonArray array = value.toArray();
    out.clear();
    for (qsizetype index = 0; index < array.size(); ++index) {
        QString item;
        read(array.at(index), item, indexed(place, index));
        out.append(item);
    }
}

void read(const QJsonValue& value, QMap<QString, QString>& out, const QString& place)
{
    if (!value.isObject())
        fail(place, QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    out.clear();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QString item;
        read(it.value(), item, place + QLatin1Char('.') + it.key());
        out.insert(it.key(), item);
    }
}

void read(const QJsonValue& value, QJsonObject& out, const QString& place)
{
    if (!value.isObject())
        fail(place, QStringLiteral("expected an object"));
    out = value.toObject();
}

void read(const QJsonValue& value, SpreadsheetDocument& out, const QString& place)
{
    if (!value.isObject())
        fail(place, QStringLiteral("expected an object"));
    try {
        out = SpreadsheetDocument::fromJson(value);
    } catch (const ZavovozError& failure) {
        fail(place, failure.description());
    }
}

void read(const QJsonValue& value, Workbook& out, const QString& place)
{
    if (!value.isObject())
        fail(place, QStringLiteral("expected an object"));
    try {
        out = Workbook::fromJson(value);
    } catch (const ZavovozError& failure) {
        fail(place, failure.description());
    }
}

QJsonValue write(const QString& value) { return value; }
QJsonValue write(qint64 value) { return value; }
QJsonValue write(bool value) { return value; }
QJsonValue write(double value) { return value; }
QJsonValue write(const QUuid& value) { return UuidText::format(value); }
QJsonValue write(const QStringList& value) { return QJsonArray::fromStringList(value); }

QJsonValue write(const QMap<QString, QString>& value)
{
    QJsonObject object;
    for (auto it = value.begin(); it != value.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

QJsonValue write(const QJsonObject& value) { return value; }
QJsonValue write(const SpreadsheetDocument& value) { return value.toJson(); }
QJsonValue write(const Workbook& value) { return value.toJson(); }

} // namespace json

QJsonValue parseCloudJson(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw CloudDecodingError(QString(), QStringLiteral("not JSON: ") + error.errorString());
    if (document.isArray())
        return document.array();
    return document.object();
}

QByteArray encodeCloudJson(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace zavovoz::cloud
