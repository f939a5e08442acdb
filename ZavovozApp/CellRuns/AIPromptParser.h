#pragma once
// The AI prompt formula =AI.PROMPT("instruction", A1:B3, D2) (also =AIPROMPT, any case): an
// instruction, in quotes or not, and the references whose cells the model reads. Pure
// functions; any thread.

#include "Model/CellRange.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace zavovoz {

struct AIPromptExpression {
    QString instruction; // never empty, trimmed
    QList<CellRange> references; // as written; empty only after a quoted instruction alone
    friend bool operator==(const AIPromptExpression&, const AIPromptExpression&) = default;
};

namespace AIPromptParser {

std::optional<AIPromptExpression> parse(QStringView text);
std::optional<AIPromptExpression> parseQuotedArguments(QStringView body);
std::optional<AIPromptExpression> parseUnquotedArguments(QStringView body);
// `buffer` has its escapes applied already.
std::optional<AIPromptExpression> parseUnterminatedArguments(QStringView buffer);
// Empty tail: an empty list; ", list": that list; anything else: none.
std::optional<QList<CellRange>> parseReferenceTail(QStringView tail);
std::optional<QList<CellRange>> parseReferenceList(QStringView text);
QString stripQuotes(QStringView text);
bool isQuoteCharacter(QChar character);

} // namespace AIPromptParser

} // namespace zavovoz
