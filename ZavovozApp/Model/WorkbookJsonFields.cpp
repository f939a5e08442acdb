/*
 * Checks and converts the members of the workbook's JSON objects, so that model types get typed
 * values or a ModelDecodingError. The whole-value readers test the JSON type before converting,
 * because Qt's own conversions return a default instead of reporting a mismatch. The optional
 * readers add a presence test in front of them and pass the key as the name for the error text,
 * while required returns the raw value for the caller to convert. Times are stored as seconds from
 * a reference date, and the same offset is applied on reading and on writing.
 */
#include "Model/WorkbookJsonFields.h"

#include "Support/NumberText.h"
#include "Support/UuidText.h"

#include <QLatin1String>
#include <cmath>

namespace zavovoz {

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970: 11323 days of 86,400,000 ms. toDate adds it and
// fromDate subtracts it, so changing it would shift the times already stored.
constexpr qint64 kReferenceDateMilliseconds = 978307200000LL;

QString keyName(const char* key) { return QLatin1String(key); }

} // namespace

// Never returns. Callers rely on this to use a value straight after its check, and toInteger to
// end without a return statement.
void WorkbookJsonFields::fail(const QString& message, ModelDecodingError::Kind kind)
{
    throw ModelDecodingError(message, kind);
}

bool WorkbookJsonFields::isPresent(const QJsonObject& object, const char* key)
{
    // A missing key comes back as undefined, which differs from a stored null, hence the two
    // tests. An empty string, 0 and false count as present.
    const QJsonValue value = object.value(QLatin1String(key));
    return !value.isUndefined() && !value.isNull();
}

QJsonObject WorkbookJsonFields::toObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        fail(QStringLiteral("%1: expected an object").arg(what), ModelDecodingError::Kind::typeMismatch);
    return value.toObject();
}

QJsonArray WorkbookJsonFields::toArray(const QJsonValue& value, const QString& what)
{
    if (!value.isArray())
        fail(QStringLiteral("%1: expected an array").arg(what), ModelDecodingError::Kind::typeMismatch);
    return value.toArray();
}

QString WorkbookJsonFields::toString(const QJsonValue& value, const QString& what)
{
    if (!value.isString())
        fail(QStringLiteral("%1: expected a string").arg(what), ModelDecodingError::Kind::typeMismatch);
    return value.toString();
}

bool WorkbookJsonFields::toBool(const QJsonValue& value, const QString& what)
{
    if (!value.isBool())
        fail(QStringLiteral("%1: expected true or false").arg(what), ModelDecodingError::Kind::typeMismatch);
    return value.toBool();
}

qint64 WorkbookJsonFields::toInteger(const QJsonValue& value, const QString& what)
{
    // Qt reports whole numbers as double too, so this test only sets numbers apart from other JSON
    // types.
    if (!value.isDouble())
        fail(QStringLiteral("%1: expected an integer").arg(what), ModelDecodingError::Kind::typeMismatch);
    // toInteger falls back to its default for fractions and out-of-range values; two
    // different defaults tell a real 0 from a fallback.
    const qint64 first = value.toInteger(0);
    if (first != 0)
        return first;
    // A stored 0 gives 0 both times and is accepted. 1.5 gives 0 first and 1 here, so it falls
    // through to the failure.
    if (value.toInteger(1) == 0)
        return 0;
    fail(QStringLiteral("%1: expected an integer").arg(what), ModelDecodingError::Kind::typeMismatch);
}

double WorkbookJsonFields::toDouble(const QJsonValue& value, const QString& what)
{
    if (!value.isDouble())
        fail(QStringLiteral("%1: expected a number").arg(what), ModelDecodingError::Kind::typeMismatch);
    return value.toDouble();
}

QUuid WorkbookJsonFields::toUuid(const QJsonValue& value, const QString& what)
{
    // Two kinds of error can leave this method: toString throws typeMismatch for a value that is
    // not a string, while text that does not parse gets fail's default kind, dataCorrupted.
    const auto id = UuidText::parse(toString(value, what));
    if (!id)
        fail(QStringLiteral("%1: \"%2\" is not a UUID").arg(what, value.toString()));
    return *id;
}

QDateTime WorkbookJsonFields::toDate(const QJsonValue& value, const QString& what)
{
    // The product is rounded because a decimal fraction of a second is rarely exact in binary, and
    // cutting it off could lose a millisecond. A stored 1.5 becomes 1500 ms after the reference
    // date, or 978307201500 since 1970.
    const double seconds = toDouble(value, what);
    // Saturating, so that an absurd stored time gives a far date instead of overflowing.
    const qint64 sinceReference = NumberText::saturatingToInt64(std::round(seconds * 1000.0));
    const qint64 milliseconds = NumberText::saturatingAdd(sinceReference, kReferenceDateMilliseconds);
    return QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
}

QList<QUuid> WorkbookJsonFields::toUuidList(const QJsonValue& value, const QString& what)
{
    const QJsonArray array = toArray(value, what);
    QList<QUuid> ids;
    ids.reserve(array.size());
    // Each element is named by its index, so a bad third entry of "ids" is reported as "ids[2]".
    // It rejects the whole list rather than being skipped.
    for (qsizetype i = 0; i < array.size(); ++i)
        ids.append(toUuid(array.at(i), QStringLiteral("%1[%2]").arg(what).arg(i)));
    return ids;
}

QList<qint64> WorkbookJsonFields::toIntegerList(const QJsonValue& value, const QString& what)
{
    const QJsonArray array = toArray(value, what);
    QList<qint64> numbers;
    numbers.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i)
        numbers.append(toInteger(array.at(i), QStringLiteral("%1[%2]").arg(what).arg(i)));
    return numbers;
}

// Only absence gives nullopt, here and in the optional readers below. A present value of the wrong
// type throws, so a default the caller adds with value_or does not hide malformed data.
std::optional<QJsonObject> WorkbookJsonFields::optionalObject(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return toObject(object.value(QLatin1String(key)), keyName(key));
}

std::optional<QJsonArray> WorkbookJsonFields::optionalArray(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return toArray(object.value(QLatin1String(key)), keyName(key));
}

std::optional<QString> WorkbookJsonFields::optionalString(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return toString(object.value(QLatin1String(key)), keyName(key));
}

std::optional<bool> WorkbookJsonFields::optionalBool(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return toBool(object.value(QLatin1String(key)), keyName(key));
}

std::optional<qint64> WorkbookJsonFields::optionalInteger(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return toInteger(object.value(QLatin1String(key)), keyName(key));
}

std::optional<double> WorkbookJsonFields::optionalDouble(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return toDouble(object.value(QLatin1String(key)), keyName(key));
}

std::optional<QUuid> WorkbookJsonFields::optionalUuid(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return toUuid(object.value(QLatin1String(key)), keyName(key));
}

std::optional<QDateTime> WorkbookJsonFields::optionalDate(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return toDate(object.value(QLatin1String(key)), keyName(key));
}

std::optional<QList<QUuid>> WorkbookJsonFields::optionalUuidList(const QJsonObject& object, const char* key)
{
    // An empty array gives an empty list, not nullopt, so a caller can tell it from a missing key.
    if (!isPresent(object, key))
        return std::nullopt;
    return toUuidList(object.value(QLatin1String(key)), keyName(key));
}

std::optional<QList<qint64>> WorkbookJsonFields::optionalIntegerList(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        return std::nullopt;
    return toIntegerList(object.value(QLatin1String(key)), keyName(key));
}

// Absence is reported as keyNotFound, apart from the typeMismatch that the whole-value readers
// throw for a wrong type.
QJsonValue WorkbookJsonFields::required(const QJsonObject& object, const char* key)
{
    if (!isPresent(object, key))
        fail(QStringLiteral("%1: required key is missing or null").arg(keyName(key)),
            ModelDecodingError::Kind::keyNotFound);
    return object.value(QLatin1String(key));
}

// Different names can give one number: "7", "+7" and "007" all read as 7, so names that are unique
// in the object may still collide as columns.
qint64 WorkbookJsonFields::columnKey(const QString& name)
{
    qsizetype i = 0;
    if (!name.isEmpty() && (name[0] == u'+' || name[0] == u'-'))
        i = 1;
    // False when nothing is left after the sign, which refuses both an empty name and a lone "+".
    // For "-12" the scan starts at index 1 and sees only digits, while the conversion below reads
    // the full name with its sign.
    bool digits = i < name.size();
    for (qsizetype j = i; j < name.size(); ++j) {
        if (name[j] < u'0' || name[j] > u'9')
            digits = false;
    }
    bool ok = false;
    // QString::toLongLong also accepts blanks around the number; the digit scan refuses them.
    const qint64 number = digits ? name.toLongLong(&ok, 10) : 0;
    // ok is still false when the scan refused the name, and also when the digits exceed the signed
    // 64-bit range, so both cases end in the same error.
    if (!ok)
        fail(QStringLiteral("\"%1\" is not a column number").arg(name));
    return number;
}

QJsonValue WorkbookJsonFields::fromUuid(const QUuid& id) { return UuidText::format(id); }

QJsonArray WorkbookJsonFields::fromUuidList(const QList<QUuid>& ids)
{
    QJsonArray array;
    for (const QUuid& id : ids)
        array.append(UuidText::format(id));
    return array;
}

QJsonValue WorkbookJsonFields::fromDate(const QDateTime& time)
{
    // Integer subtraction first keeps stored milliseconds exact in the decimal text.
    const qint64 sinceReference = time.toMSecsSinceEpoch() - kReferenceDateMilliseconds;
    // Dividing comes last: 1500 ms after the reference date is written as 1.5, which toDate
    // multiplies and rounds back to 1500. Earlier times come out negative.
    return static_cast<double>(sinceReference) / 1000.0;
}

} // namespace zavovoz
