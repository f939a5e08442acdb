#pragma once
// One value bound to a statement or read from a column: NULL, 64-bit integer, real, text or
// blob. Identifiers bind as upper-case UUID text, times as milliseconds since 1970, flags as
// 0 or 1. A cell's text kept in place binds as its own bytes, with no string made for it.
// A value; copy freely, any thread.

#include "Model/CellText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>
#include <variant>

namespace zavovoz {

class SqlValue {
public:
    enum class Type { null, integer, real, text, blob };

    SqlValue() = default;
    SqlValue(int value)
        : m_value(static_cast<qint64>(value))
    {
    }
    SqlValue(qint64 value)
        : m_value(value)
    {
    }
    SqlValue(double value)
        : m_value(value)
    {
    }
    SqlValue(const QString& value)
        : m_value(value)
    {
    }
    SqlValue(const CellText& value);

    static SqlValue null() { return SqlValue(); }
    static SqlValue blob(const QByteArray& bytes);
    static SqlValue uuid(const QUuid& id);
    static SqlValue time(const QDateTime& time);
    static SqlValue flag(bool value) { return SqlValue(value ? 1 : 0); }
    static SqlValue optionalText(const std::optional<QString>& text);
    static SqlValue optionalText(const std::optional<CellText>& text);
    static SqlValue optionalUuid(const std::optional<QUuid>& id);
    static SqlValue optionalReal(const std::optional<double>& value);
    static SqlValue optionalInteger(const std::optional<qint64>& value);

    Type type() const { return m_value.index() == inPlaceIndex ? Type::text : static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::null; }
    qint64 integerValue() const;
    double realValue() const;
    QString textValue() const;
    QByteArray blobValue() const;
    // The UTF-8 bytes of a text kept in place, living as long as this value; empty otherwise.
    QByteArrayView inPlaceUtf8() const;

    // A text compares by its characters, whichever form holds it.
    friend bool operator==(const SqlValue& a, const SqlValue& b);

private:
    static constexpr size_t inPlaceIndex = 5;
    // The last alternative only ever holds a text in place; a shared text is a QString.
    std::variant<std::monostate, qint64, double, QString, QByteArray, CellText> m_value;
};

} // namespace zavovoz
