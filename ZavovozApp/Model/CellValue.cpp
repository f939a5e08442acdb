#include "Model/CellValue.h"

#include "Model/CellValueParser.h"
#include "Support/NumberText.h"
#include "Support/TextServices.h"

namespace zavovoz {

CellValue CellValue::number(double value) { return CellValue(Payload(std::in_place_index<0>, value)); }

CellValue CellValue::text(QString value) { return CellValue(Payload(std::in_place_index<1>, std::move(value))); }

CellValue CellValue::date(const QDateTime& value) { return CellValue(Payload(std::in_place_index<2>, value)); }

CellValue CellValue::boolean(bool value) { return CellValue(Payload(std::in_place_index<3>, value)); }

CellValue CellValue::error(FormulaError::Kind kind) { return CellValue(Payload(std::in_place_index<4>, kind)); }

CellValue CellValue::empty() { return CellValue(); }

std::optional<double> CellValue::asNumber() const
{
    if (const double* value = std::get_if<0>(&m_payload))
        return *value;
    return std::nullopt;
}

std::optional<QString> CellValue::asText() const
{
    if (const QString* value = std::get_if<1>(&m_payload))
        return *value;
    return std::nullopt;
}

std::optional<QDateTime> CellValue::asDate() const
{
    if (const QDateTime* value = std::get_if<2>(&m_payload))
        return *value;
    return std::nullopt;
}

std::optional<bool> CellValue::asBoolean() const
{
    if (const bool* value = std::get_if<3>(&m_payload))
        return *value;
    return std::nullopt;
}

std::optional<FormulaError::Kind> CellValue::asError() const
{
    if (const FormulaError::Kind* value = std::get_if<4>(&m_payload))
        return *value;
    return std::nullopt;
}

std::optional<double> CellValue::numericValue() const
{
    switch (kind()) {
    case Kind::number:
        return std::get<0>(m_payload);
    case Kind::text:
        // Unlike number fields, a formula reading text takes inf and nan as they read.
        return NumberText::parseCLocale(TextServices::trimmed(std::get<1>(m_payload)));
    case Kind::boolean:
        return std::get<3>(m_payload) ? 1.0 : 0.0;
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> CellValue::dateValue() const
{
    switch (kind()) {
    case Kind::date:
        return std::get<2>(m_payload);
    case Kind::text:
        return CellValueParser::parseDate(std::get<1>(m_payload));
    default:
        return std::nullopt;
    }
}

std::optional<bool> CellValue::boolValue() const
{
    switch (kind()) {
    case Kind::number: {
        const double value = std::get<0>(m_payload);
        if (value == 1.0)
            return true;
        if (value == 0.0)
            return false;
        return std::nullopt;
    }
    case Kind::text:
        return CellValueParser::parseBool(std::get<1>(m_payload));
    case Kind::boolean:
        return std::get<3>(m_payload);
    default:
        return std::nullopt;
    }
}

bool CellValue::isBlank() const
{
    if (isEmpty())
        return true;
    if (const QString* value = std::get_if<1>(&m_payload))
        return TextServices::isBlank(*value);
    return false;
}

bool operator==(const CellValue& left, const CellValue& right)
{
    if (left.kind() != right.kind())
        return false;
    switch (left.kind()) {
    case CellValue::Kind::number:
        return std::get<0>(left.m_payload) == std::get<0>(right.m_payload);
    case CellValue::Kind::text: {
        const QString& a = std::get<1>(left.m_payload);
        const QString& b = std::get<1>(right.m_payload);
        // Canonically equivalent texts ("é" composed or decomposed) are the same value.
        return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
    }
    case CellValue::Kind::date:
        return std::get<2>(left.m_payload) == std::get<2>(right.m_payload);
    case CellValue::Kind::boolean:
        return std::get<3>(left.m_payload) == std::get<3>(right.m_payload);
    case CellValue::Kind::error:
        return std::get<4>(left.m_payload) == std::get<4>(right.m_payload);
    case CellValue::Kind::empty:
        return true;
    }
    return false;
}

} // namespace zavovoz
