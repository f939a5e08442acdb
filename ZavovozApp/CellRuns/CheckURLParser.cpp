#include "CellRuns/CheckURLParser.h"

#include "Model/CellRange.h"
#include "Support/TextServices.h"

#include <algorithm>

namespace zavovoz::CheckURLParser {

namespace {

constexpr QLatin1StringView checkURLPrefix("=CHECKURL(");

} // namespace

bool isQuoteCharacter(QChar character)
{
    return character == QChar(0x0022) || character == QChar(0x201C) || character == QChar(0x201D);
}

bool isCheckURLFormula(QStringView text) { return TextServices::trimmed(text).toUpper().startsWith(checkURLPrefix); }

std::optional<CheckURLExpression> parse(QStringView text)
{
    const QString trimmed = TextServices::trimmed(text);
    if (!trimmed.toUpper().startsWith(checkURLPrefix) || !trimmed.endsWith(QLatin1Char(')'))
        || trimmed.size() < checkURLPrefix.size() + 1)
        return std::nullopt;
    const QString argument = TextServices::trimmed(
        QStringView(trimmed).sliced(checkURLPrefix.size(), trimmed.size() - checkURLPrefix.size() - 1));
    if (argument.isEmpty())
        return std::nullopt;
    return isQuoteCharacter(argument.front()) ? parseQuotedURL(argument) : parseReference(argument);
}

std::optional<CheckURLExpression> parseQuotedURL(QStringView argument)
{
    if (argument.size() < 2 || !isQuoteCharacter(argument.back()))
        return std::nullopt;
    QString url;
    bool escaped = false;
    for (const QChar character : argument.sliced(1, argument.size() - 2)) {
        if (escaped) {
            url.append(character);
            escaped = false;
        } else if (character == QLatin1Char('\\')) {
            escaped = true;
        } else {
            url.append(character);
        }
    }
    url = TextServices::trimmed(url);
    if (url.isEmpty())
        return std::nullopt;
    return CheckURLExpression { url, std::nullopt };
}

std::optional<CheckURLExpression> parseReference(QStringView argument)
{
    const std::optional<CellRange> range = CellRange::fromA1Range(argument);
    if (!range)
        return std::nullopt;
    const CellRange ordered(range->start, range->end);
    if (ordered.start != ordered.end)
        return std::nullopt;
    return CheckURLExpression { std::nullopt, ordered.start };
}

} // namespace zavovoz::CheckURLParser
