#pragma once
// Asks the model of one run for one AI cell value with the fixed prompts, temperature 0; a JSON
// answer that does not read is asked for once more, corrected. The only road from an AI cell
// to a model. Blocks on the caller's thread (the AI job queue's); one call at a time.

#include "AI/LocalAIModel.h"
#include "CellRuns/AIJob.h"

#include <QString>

#include <memory>

namespace zavovoz {

struct AIExtractionInput {
    QString instruction;
    QString input;
    QString outputSchema; // empty: plain text
    AIOutputMode outputMode = AIOutputMode::plainText;
    int maxOutputTokens = 512;
    friend bool operator==(const AIExtractionInput&, const AIExtractionInput&) = default;
};

struct AIJSONValidator {
    // An object or an array, whitespace around it allowed; nothing else.
    static bool isValidJSON(const QString& text);
};

class AIExtractionService {
public:
    explicit AIExtractionService(std::shared_ptr<LocalAIService> localAI);

    static QString systemPrompt();
    static QString userPrompt(const AIExtractionInput& input);
    // The answer; errors of the service pass through, an answer still invalid after the one
    // repair throws LocalAIError invalidJSON, a cancelled token GenerationCancelled.
    LocalAIResponse extract(const AIExtractionInput& input, const CancellationToken& cancellation) const;
    LocalAIResponse repairInvalidJSON(
        const QString& invalid, const QString& schema, const CancellationToken& cancellation) const;

private:
    std::shared_ptr<LocalAIService> m_localAI;
};

} // namespace zavovoz
