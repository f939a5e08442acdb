#pragma once
// The one JSON form of every record the hosted service and the client exchange. A record lists
// its members once (`fields()`: key, member, rule); reading and writing follow that list:
// a plain member is required unless its type is std::optional, an optional one reads as absent
// when missing or null and is left out when absent, a defaulted one takes its default when
// missing or null, and a lenient optional one reads as absent when its value does not decode.
// Unlisted keys are ignored; nothing is converted. A failed read throws CloudDecodingError
// naming the place ("data.projects[1].role"). Stateless; any thread.

#include "Model/SpreadsheetDocument.h"
#include "Model/Workbook.h"
#include "Support/ZavovozError.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <tuple>
#include <type_traits>

namespace zavovoz::cloud {

class CloudDecodingError : public ZavovozError {
public:
    // `place` is the path of the failing value, empty for the document itself.
    CloudDecodingError(QString place, const QString& problem);
    const QString& place() const noexcept { return m_place; }

private:
    QString m_place;
};

enum class FieldRule { plain, defaulted, lenient };

template <class Record, class Value> struct Field {
    const char* key;
    Value Record::*member;
    FieldRule rule = FieldRule::plain;
    Value (*fallback)() = nullptr;
};

template <class Record, class Value> constexpr Field<Record, Value> field(const char* key, Value Record::*member)
{
    return { key, member, FieldRule::plain, nullptr };
}
template <class Record, class Value>
constexpr Field<Record, Value> defaulted(const char* key, Value Record::*member, Value (*fallback)())
{
    return { key, member, FieldRule::defaulted, fallback };
}
template <class Record, class Value>
constexpr Field<Record, std::optional<Value>> lenient(const char* key, std::optional<Value> Record::*member)
{
    return { key, member, FieldRule::lenient, nullptr };
}

template <class T>
concept CloudRecord = requires
{
    T::fields();
};

// A string enumeration: a specialisation's `cases()` gives (value, raw string) pairs.
template <class T> struct CloudEnumText;
template <class T>
concept CloudStringEnum = std::is_enum_v<T> && requires
{
    CloudEnumText<T>::cases();
};

namespace json {

QString joined(const QString& place, const char* key);
QString indexed(const QString& place, qsizetype index);
[[noreturn]] void fail(const QString& place, const QString& problem);

void read(const QJsonValue& value, QString& out, const QString& place);
void read(const QJsonValue& value, qint64& out, const QString& place);
void read(const QJsonValue& value, bool& out, const QString& place);
void read(const QJsonValue& value, double& out, const QString& place);
void read(const QJsonValue& value, QUuid& out, const QString& place);
void read(const QJsonValue& value, QStringList& out, const QString& place);
void read(const QJsonValue& value, QMap<QString, QString>& out, const QString& place);
void read(const QJsonValue& value, QJsonObject& out, const QString& place);
void read(const QJsonValue& value, SpreadsheetDocument& out, const QString& place);
void read(const QJsonValue& value, Workbook& out, const QString& place);

QJsonValue write(const QString& value);
QJsonValue write(qint64 value);
QJsonValue write(bool value);
QJsonValue write(double value);
QJsonValue write(const QUuid& value); // upper case
QJsonValue write(const QStringList& value);
QJsonValue write(const QMap<QString, QString>& value);
QJsonValue write(const QJsonObject& value);
QJsonValue write(const SpreadsheetDocument& value);
QJsonValue write(const Workbook& value);

template <CloudStringEnum E> void read(const QJsonValue& value, E& out, const QString& place)
{
    if (!value.isString())
        fail(place, QStringLiteral("expected a string"));
    const QString text = value.toString();
    for (const auto& [item, raw] : CloudEnumText<E>::cases()) {
        if (text == QLatin1String(raw)) {
            out = item;
            return;
        }
    }
    fail(place, QStringLiteral("unknown value \"") + text + QLatin1Char('"'));
}
template <CloudStringEnum E> QJsonValue write(E value)
{
    for (const auto& [item, raw] : CloudEnumText<E>::cases()) {
        if (item == value)
            return QString::fromLatin1(raw);
    }
    return QJsonValue();
}

template <class T> void read(const QJsonValue& value, std::optional<T>& out, const QString& place);
template <class T> void read(const QJsonValue& value, QList<T>& out, const QString& place);
template <CloudRecord R> void read(const QJsonValue& value, R& out, const QString& place);
template <class T> QJsonValue write(const QList<T>& value);
template <CloudRecord R> QJsonValue write(const R& value);

template <class T> struct IsOptional : std::false_type {
};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {
};

template <class T> void read(const QJsonValue& value, std::optional<T>& out, const QString& place)
{
    if (value.isUndefined() || value.isNull()) {
        out.reset();
        return;
    }
    T item {};
    read(value, item, place);
    out = std::move(item);
}

template <class T> void read(const QJsonValue& value, QList<T>& out, const QString& place)
{
    if (!value.isArray())
        fail(place, QStringLiteral("expected an array"));
    const QJsonArray array = value.toArray();
    out.clear();
    out.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        T item {};
        read(array.at(index), item, indexed(place, index));
        out.append(std::move(item));
    }
}

template <class R, class V>
void readField(const QJsonObject& object, R& out, const Field<R, V>& field, const QString& place)
{
    const QString where = joined(place, field.key);
    const QJsonValue value = object.value(QLatin1String(field.key));
    const bool missing = value.isUndefined() || value.isNull();
    if (field.rule == FieldRule::defaulted && missing) {
        out.*field.member = field.fallback();
        return;
    }
    if constexpr (IsOptional<V>::value) {
        if (field.rule == FieldRule::lenient) {
            try {
                read(value, out.*field.member, where);
            } catch (const CloudDecodingError&) {
                (out.*field.member).reset();
            }
            return;
        }
    }
    if (missing && !IsOptional<V>::value && field.rule != FieldRule::defaulted)
        fail(where, QStringLiteral("required value is missing"));
    read(value, out.*field.member, where);
}

template <CloudRecord R> void read(const QJsonValue& value, R& out, const QString& place)
{
    if (!value.isObject())
        fail(place, QStringLiteral("expected an object"));
    const QJsonObject object = value.toObject();
    std::apply([&](const auto&... fields) { (readField(object, out, fields, place), ...); }, R::fields());
}

template <class T> QJsonValue write(const QList<T>& value)
{
    QJsonArray array;
    for (const T& item : value)
        array.append(write(item));
    return array;
}

template <class R, class V> void writeField(QJsonObject& object, const R& record, const Field<R, V>& field)
{
    const V& value = record.*field.member;
    if constexpr (IsOptional<V>::value) {
        if (value)
            object.insert(QLatin1String(field.key), write(*value));
    } else {
        object.insert(QLatin1String(field.key), write(value));
    }
}

template <CloudRecord R> QJsonValue write(const R& value)
{
    QJsonObject object;
    std::apply([&](const auto&... fields) { (writeField(object, value, fields), ...); }, R::fields());
    return object;
}

} // namespace json

// A whole document: the JSON text of `bytes` read as T; the places start at the top.
QJsonValue parseCloudJson(const QByteArray& bytes);
template <class T> T decodeCloudJson(const QByteArray& bytes)
{
    T out {};
    json::read(parseCloudJson(bytes), out, QString());
    return out;
}
template <class T> T decodeCloudJson(const QJsonValue& value)
{
    T out {};
    json::read(value, out, QString());
    return out;
}
// Compact JSON text, keys as the record names them.
QByteArray encodeCloudJson(const QJsonValue& value);
template <class T> QByteArray encodeCloudJson(const T& value) { return encodeCloudJson(json::write(value)); }

} // namespace zavovoz::cloud
