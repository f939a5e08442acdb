#pragma once
// The shared pieces of the automation records' JSON forms: raw-text tables of enumerations,
// lists of records, and members written only when present. Decoders throw ModelDecodingError
// (through WorkbookJsonFields). Pure functions, any thread.

#include "Model/WorkbookJsonFields.h"
#include "Support/UuidText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>
#include <cstddef>
#include <optional>

namespace zavovoz {

// One case of an enumeration with its stored raw text.
template <class E> struct AutomationRawText {
    E value;
    const char16_t* raw;
};

class AutomationJson {
public:
    // Over any table of rows with the members `value` and `raw`, such as AutomationRawText.
    template <class Row, std::size_t N> static QString rawText(const Row (&table)[N], decltype(Row::value) value)
    {
        for (const Row& row : table) {
            if (row.value == value)
                return QString::fromUtf16(row.raw);
        }
        return QString::fromUtf16(table[0].raw);
    }

    // Exact, case-sensitive; none for any other text.
    template <class Row, std::size_t N>
    static std::optional<decltype(Row::value)> fromRawText(const Row (&table)[N], QStringView raw)
    {
        for (const Row& row : table) {
            if (raw == QStringView(row.raw))
                return row.value;
        }
        return std::nullopt;
    }

    // A string member holding one of an enumeration's raw texts, read by `fromRaw`; a missing
    // or null key gives none, any other text fails.
    template <class E>
    static std::optional<E> optionalEnum(
        const QJsonObject& object, const char* key, std::optional<E> (*fromRaw)(QStringView))
    {
        const std::optional<QString> text = WorkbookJsonFields::optionalString(object, key);
        if (!text)
            return std::nullopt;
        if (const std::optional<E> value = fromRaw(*text))
            return value;
        WorkbookJsonFields::fail(QStringLiteral("%1: unknown value \"%2\"").arg(QLatin1String(key), *text));
    }

    template <class E>
    static E requiredEnum(const QJsonObject& object, const char* key, std::optional<E> (*fromRaw)(QStringView))
    {
        WorkbookJsonFields::required(object, key);
        return *optionalEnum(object, key, fromRaw);
    }

    static QString requiredString(const QJsonObject& object, const char* key);
    static QUuid requiredUuid(const QJsonObject& object, const char* key);
    static QDateTime requiredDate(const QJsonObject& object, const char* key);
    static qint64 requiredInteger(const QJsonObject& object, const char* key);

    // Each element through T::fromJson; a missing or null key gives none.
    template <class T> static std::optional<QList<T>> optionalList(const QJsonObject& object, const char* key)
    {
        const std::optional<QJsonArray> array = WorkbookJsonFields::optionalArray(object, key);
        if (!array)
            return std::nullopt;
        QList<T> items;
        items.reserve(array->size());
        for (const QJsonValue& element : *array)
            items.append(T::fromJson(element));
        return items;
    }
    template <class T> static QList<T> listOrEmpty(const QJsonObject& object, const char* key)
    {
        return optionalList<T>(object, key).value_or(QList<T>());
    }

    template <class T> static QJsonArray fromList(const QList<T>& items)
    {
        QJsonArray array;
        for (const T& item : items)
            array.append(item.toJson());
        return array;
    }

    // Written only when present.
    static void insert(QJsonObject& object, const char* key, const std::optional<QUuid>& id);
    static void insert(QJsonObject& object, const char* key, const std::optional<QString>& text);
    static void insert(QJsonObject& object, const char* key, const std::optional<QDateTime>& time);
};

} // namespace zavovoz
