#include "CellRuns/AIPromptParser.h"

#include "CellRuns/CheckURLParser.h"
#include "Support/TextServices.h"

namespace zavovoz::AIPromptParser {

bool isQuoteCharacter(QChar character) { return CheckURLParser::isQuoteCharacter(character); }

std::optional<AIPromptExpression> parse(QStringView text)
{
    const QString trimmed = TextServices::trimmed(text);
    const QString upper = trimmed.toUpper();
    qsizetype prefix = 0;
    if (upper.startsWith(QLatin1StringView("=AI.PROMPT(")))
        prefix = 11;
    else if (upper.startsWith(QLatin1StringView("=AIPROMPT(")))
        prefix = 10;
    else
        return std::nullopt;
    if (!trimmed.endsWith(QLatin1Char(')')) || trimmed.size() < prefix + 1)
        return std::nullopt;
    const QStringView body = QStringView(trimmed).sliced(prefix, trimmed.size() - prefix - 1);
    if (std::optional<AIPromptExpression> quoted = parseQuotedArguments(body))
        return quoted;
    return parseUnquotedArguments(body);
}

std::optional<AIPromptExpression> parseQuotedArguments(QStringView body)
{
    qsizetype index = 0;
    while (index < body.size() && TextServices::isTrimmable(body.at(index).unicode()))
        ++index;
    if (index >= body.size() || !isQuoteCharacter(body.at(index)))
        return std::nullopt;
    QString buffer;
    bool escaped = false;
    for (++index; index < body.size(); ++index) {
        const QChar character = body.at(index);
        if (escaped) {
            buffer.append(character);
            escaped = false;
        } else if (character == QLatin1Char('\\')) {
            escaped = true;
        } else if (isQuoteCharacter(character)) {
            const std::optional<QList<CellRange>> list = parseReferenceTail(body.sliced(index + 1));
            if (!list) {
                buffer.append(character);
                continue;
            }
            const QString instruction = TextServices::trimmed(buffer);
            if (instruction.isEmpty())
                return std::nullopt;
            return AIPromptExpression { instruction, *list };
        } else {
            buffer.append(character);
        }
    }
    return parseUnterminatedArguments(buffer);
}

std::optional<AIPromptExpression> parseUnterminatedArguments(QStringView buffer)
{
    for (qsizetype comma = buffer.lastIndexOf(QLatin1Char(',')); comma >= 0;
         comma = comma == 0 ? -1 : buffer.lastIndexOf(QLatin1Char(','), comma - 1)) {
        const QString instruction = stripQuotes(buffer.first(comma));
        if (instruction.isEmpty())
            continue;
        if (std::optional<QList<CellRange>> list = parseReferenceList(buffer.sliced(comma + 1)))
            return AIPromptExpression { instruction, *list };
    }
    return std::nullopt;
}

std::optional<AIPromptExpression> parseUnquotedArguments(QStringView body)
{
    const qsizetype comma = body.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString instruction = stripQuotes(body.first(comma));
    if (instruction.isEmpty())
        return std::nullopt;
    std::optional<QList<CellRange>> list = parseReferenceList(body.sliced(comma + 1));
    if (!list)
        return std::nullopt;
    return AIPromptExpression { instruction, *list };
}

std::optional<QList<CellRange>> parseReferenceTail(QStringView tail)
{
    const QStringView trimmed = TextServices::trimmedView(tail);
    if (trimmed.isEmpty())
        return QList<CellRange> {};
    if (trimmed.startsWith(QLatin1Char(',')))
        return parseReferenceList(trimmed.sliced(1));
    return std::nullopt;
}

std::optional<QList<CellRange>> parseReferenceList(QStringView text)
{
    QList<CellRange> list;
    for (const QStringView piece : text.split(QLatin1Char(','))) {
        const QStringView trimmed = TextServices::trimmedView(piece);
        if (trimmed.isEmpty())
            return std::nullopt;
        const std::optional<CellRange> range = CellRange::fromA1Range(trimmed);
        if (!range)
            return std::nullopt;
        list.append(*range);
    }
    return list;
}

QString stripQuotes(QStringView text)
{
    QStringView rest = TextServices::trimmedView(text);
    while (!rest.isEmpty() && isQuoteCharacter(rest.front()))
        rest = TextServices::trimmedView(rest.sliced(1));
    while (!rest.isEmpty() && isQuoteCharacter(rest.back()))
        rest = TextServices::trimmedView(rest.first(rest.size() - 1));
    return rest.toString();
}

} // namespace zavovoz::AIPromptParser
