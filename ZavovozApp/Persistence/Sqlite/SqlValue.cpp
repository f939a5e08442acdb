/*
 * Turns the program's types into alternatives of one variant and reads them back. An absent
 * optional becomes NULL. The readers convert nothing: asked for a type the value does not hold,
 * they give zero or an empty result, so only the type tells a stored 0 from NULL.
 */
#include "Persistence/Sqlite/SqlValue.h"

#include "Support/UuidText.h"

namespace zavovoz {

SqlValue::SqlValue(const CellText& value)
{
    // A text not in place goes in as a QString, since inPlaceUtf8 reads any CellText held here as
    // in place.
    if (value.isInPlace())
        m_value = value;
    else
        m_value = value.sharedText();
}

SqlValue SqlValue::blob(const QByteArray& bytes)
{
    SqlValue value;
    value.m_value = bytes;
    return value;
}

SqlValue SqlValue::uuid(const QUuid& id) { return SqlValue(UuidText::format(id)); }

SqlValue SqlValue::time(const QDateTime& time) { return SqlValue(time.toMSecsSinceEpoch()); }

SqlValue SqlValue::optionalText(const std::optional<QString>& text) { return text ? SqlValue(*text) : SqlValue(); }

SqlValue SqlValue::optionalText(const std::optional<CellText>& text) { return text ? SqlValue(*text) : SqlValue(); }

SqlValue SqlValue::optionalUuid(const std::optional<QUuid>& id) { return id ? uuid(*id) : SqlValue(); }

SqlValue SqlValue::optionalReal(const std::optional<double>& value) { return value ? SqlValue(*value) : SqlValue(); }

SqlValue SqlValue::optionalInteger(const std::optional<qint64>& value) { return value ? SqlValue(*value) : SqlValue(); }

qint64 SqlValue::integerValue() const
{
    if (const auto* v = std::get_if<qint64>(&m_value))
        return *v;
    return 0;
}

double SqlValue::realValue() const
{
    if (const auto* v = std::get_if<double>(&m_value))
        return *v;
    return 0.0;
}

QString SqlValue::textValue() const
{
    if (const auto* v = std::get_if<QString>(&m_value))
        return *v;
    if (const auto* v = std::get_if<CellText>(&m_value))
        return v->toString();
    return {};
}

QByteArrayView SqlValue::inPlaceUtf8() const
{
    // The pointer reaches into this value, so the view stays good after the return; a local copy
    // of the cell text would leave it dangling.
    if (const auto* v = std::get_if<CellText>(&m_value)) {
        const QLatin1StringView bytes = v->inPlaceText();
        return QByteArrayView(bytes.data(), bytes.size());
    }
    return {};
}

bool operator==(const SqlValue& a, const SqlValue& b)
{
    // The variant's own comparison finds a QString and a CellText of the same characters unequal.
    // Types are compared too, because textValue is also empty for NULL, which must not equal an
    // empty text.
    if (a.m_value.index() == SqlValue::inPlaceIndex || b.m_value.index() == SqlValue::inPlaceIndex)
        return a.type() == b.type() && a.textValue() == b.textValue();
    return a.m_value == b.m_value;
}

QByteArray SqlValue::blobValue() const
{
    if (const auto* v = std::get_if<QByteArray>(&m_value))
        return *v;
    return {};
}

} // namespace zavovoz
