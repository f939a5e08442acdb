#include "Model/CellValueFormatter.h"

#include "Support/NumberText.h"

#include <QDate>
#include <cmath>
#include <cstdlib>

namespace zavovoz {

namespace {

QString padded(int value, int width) { return QStringLiteral("%1").arg(std::abs(value), width, 10, QLatin1Char('0')); }

} // namespace

QString CellValueFormatter::displayText(const CellValue& value)
{
    switch (value.kind()) {
    case CellValue::Kind::number:
        return numberText(*value.asNumber());
    case CellValue::Kind::text:
        return *value.asText();
    case CellValue::Kind::date:
        return dateText(*value.asDate());
    case CellValue::Kind::boolean:
        return *value.asBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case CellValue::Kind::error:
        return FormulaError::displayText(*value.asError());
    case CellValue::Kind::empty:
        break;
    }
    return {};
}

QString CellValueFormatter::numberText(double value)
{
    // Up to and including 2^53 every integer is exact, so it prints in full; beyond that
    // neighbouring doubles are more than one apart and "%.8g" is the honest form.
    static constexpr double twoTo53 = 9007199254740992.0;
    if (std::isfinite(value) && std::fabs(value) <= twoTo53 && value == std::round(value))
        return QString::number(static_cast<qint64>(value));
    return NumberText::formatG8(value);
}

QString CellValueFormatter::dateText(const QDateTime& date)
{
    // Built by hand so that neither a locale nor a calendar setting can enter the text, and
    // early years keep four digits.
    const QDate day = date.toLocalTime().date();
    const QString year = (day.year() < 0 ? QStringLiteral("-") : QString()) + padded(day.year(), 4);
    return year + u'-' + padded(day.month(), 2) + u'-' + padded(day.day(), 2);
}

} // namespace zavovoz
