#pragma once
// The backend of downloaded models: hands each request to the shared worker client and its
// answer or failure back unchanged. No state; several callers wait their turn in the client.

#include "AI/LocalAIModel.h"

namespace zavovoz {

class WorkerLocalAIModel final : public LocalAIModel {
public:
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) override;
};

} // namespace zavovoz
