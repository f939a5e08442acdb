#pragma once
// Reading and writing the members of the workbook document's JSON objects. Readers throw
// ModelDecodingError on a present value of the wrong JSON type or form; "optional" readers
// treat a missing key and null alike. Pure functions, any thread.

#include "Model/ModelDecodingError.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class WorkbookJsonFields {
public:
    [[noreturn]] static void fail(
        const QString& message, ModelDecodingError::Kind kind = ModelDecodingError::Kind::dataCorrupted);

    // True when the key is there and not null.
    static bool isPresent(const QJsonObject& object, const char* key);

    // Whole values; `what` names the value in the error message.
    static QJsonObject toObject(const QJsonValue& value, const QString& what);
    static QJsonArray toArray(const QJsonValue& value, const QString& what);
    static QString toString(const QJsonValue& value, const QString& what);
    static bool toBool(const QJsonValue& value, const QString& what);
    // A JSON number with a whole value within the signed 64-bit range.
    static qint64 toInteger(const QJsonValue& value, const QString& what);
    static double toDouble(const QJsonValue& value, const QString& what);
    // Canonical 8-4-4-4-12 text, either case.
    static QUuid toUuid(const QJsonValue& value, const QString& what);
    // Seconds since 2001-01-01T00:00:00Z.
    static QDateTime toDate(const QJsonValue& value, const QString& what);
    static QList<QUuid> toUuidList(const QJsonValue& value, const QString& what);
    static QList<qint64> toIntegerList(const QJsonValue& value, const QString& what);

    // Members that may be missing or null.
    static std::optional<QJsonObject> optionalObject(const QJsonObject& object, const char* key);
    static std::optional<QJsonArray> optionalArray(const QJsonObject& object, const char* key);
    static std::optional<QString> optionalString(const QJsonObject& object, const char* key);
    static std::optional<bool> optionalBool(const QJsonObject& object, const char* key);
    static std::optional<qint64> optionalInteger(const QJsonObject& object, const char* key);
    static std::optional<double> optionalDouble(const QJsonObject& object, const char* key);
    static std::optional<QUuid> optionalUuid(const QJsonObject& object, const char* key);
    static std::optional<QDateTime> optionalDate(const QJsonObject& object, const char* key);
    static std::optional<QList<QUuid>> optionalUuidList(const QJsonObject& object, const char* key);
    static std::optional<QList<qint64>> optionalIntegerList(const QJsonObject& object, const char* key);

    // Members that must be there and not null.
    static QJsonValue required(const QJsonObject& object, const char* key);

    // A member name of an object keyed by column number: optional sign, decimal digits.
    static qint64 columnKey(const QString& name);

    static QJsonValue fromUuid(const QUuid& id);
    static QJsonArray fromUuidList(const QList<QUuid>& ids);
    static QJsonValue fromDate(const QDateTime& time);
};

} // namespace zavovoz
