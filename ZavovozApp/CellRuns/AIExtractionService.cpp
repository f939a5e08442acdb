#include "CellRuns/AIExtractionService.h"

#include "AI/LocalAIError.h"
#include "Support/TextServices.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace zavovoz {

bool AIJSONValidator::isValidJSON(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && (document.isObject() || document.isArray());
}

AIExtractionService::AIExtractionService(std::shared_ptr<LocalAIService> localAI)
    : m_localAI(std::move(localAI))
{
}

QString AIExtractionService::systemPrompt()
{
    return QStringLiteral("You are a local data extraction engine inside a spreadsheet app.\n\nRules:\n"
                          "- Return only the requested output.\n- Do not use markdown.\n- Do not explain.\n"
                          "- Do not invent values.\n- Use null when data is missing.\n"
                          "- Keep field names exactly as requested.");
}

QString AIExtractionService::userPrompt(const AIExtractionInput& input)
{
    QString schema = TextServices::trimmed(input.outputSchema);
    if (schema.isEmpty())
        schema = QStringLiteral("Plain text cell value");
    return QStringLiteral("Task:\n") + input.instruction + QStringLiteral("\n\nOutput schema:\n") + schema
        + QStringLiteral("\n\nInput:\n") + input.input
        + QStringLiteral("\n\nReturn only the cell value or JSON object requested.");
}

LocalAIResponse AIExtractionService::extract(
    const AIExtractionInput& input, const CancellationToken& cancellation) const
{
    const bool json = input.outputMode == AIOutputMode::json;
    const LocalAIRequest request { systemPrompt(), userPrompt(input), 0.0, input.maxOutputTokens,
        json ? AIResponseFormat::json : AIResponseFormat::text };
    LocalAIResponse response = m_localAI->generate(request, cancellation);
    if (!json || AIJSONValidator::isValidJSON(response.text))
        return response;
    return repairInvalidJSON(response.text, input.outputSchema, cancellation);
}

LocalAIResponse AIExtractionService::repairInvalidJSON(
    const QString& invalid, const QString& schema, const CancellationToken& cancellation) const
{
    const QString expected = schema.isEmpty() ? QStringLiteral("{\"result\":\"string|null\"}") : schema;
    const QString prompt = QStringLiteral("The previous response was invalid JSON.\n\nReturn only corrected valid "
                                          "JSON.\nDo not add markdown.\nDo not add explanation.\n\nInvalid response:\n")
        + invalid + QStringLiteral("\n\nExpected schema:\n") + expected;
    const LocalAIRequest request { systemPrompt(), prompt, 0.0, 512, AIResponseFormat::json };
    LocalAIResponse repaired = m_localAI->generate(request, cancellation);
    if (!AIJSONValidator::isValidJSON(repaired.text))
        throw LocalAIError(LocalAIError::Case::invalidJSON);
    return repaired;
}

} // namespace zavovoz
