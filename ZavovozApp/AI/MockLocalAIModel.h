#pragma once
// The deterministic backend of automated runs: after 150 ms, "AI: " and the last non-blank line
// of the user prompt. No model, worker or network. Several calls may run at once.

#include "AI/LocalAIModel.h"

namespace zavovoz {

class MockLocalAIModel final : public LocalAIModel {
public:
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) override;
    static QString answer(const QString& userPrompt);
};

} // namespace zavovoz
