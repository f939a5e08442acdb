#pragma once
// What every user of a local language model hands over and gets back, and the one operation
// every backend offers. Backends are called on the caller's thread and block until the answer
// or the failure; each says in its header whether one instance takes several calls at once.

#include "AI/CancellationToken.h"
#include "Model/LocalAIRuntime.h"

#include <QString>

#include <memory>
#include <optional>

namespace zavovoz {

enum class AIResponseFormat { text, json };

struct LocalAIRequest {
    QString systemPrompt;
    QString userPrompt;
    double temperature = 0;
    int maxOutputTokens = 0;
    AIResponseFormat responseFormat = AIResponseFormat::text;
};

struct LocalAIResponse {
    QString text;
    LocalAIRuntime runtime = LocalAIRuntime::mock;
    QString modelID;
    qint64 elapsedMilliseconds = 0;
};

class LocalAIModel {
public:
    virtual ~LocalAIModel();
    // Throws LocalAIError for the backend's own failures and passes the others through
    // unchanged (GenerationCancelled, TransportError, ProcessLaunchError, decoding errors).
    virtual LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) = 0;
};

// Stands in for the active model when it cannot run here; every request fails with `message`.
class UnavailableLocalAIModel final : public LocalAIModel {
public:
    explicit UnavailableLocalAIModel(QString message);
    const QString& message() const { return m_message; }
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) override;

private:
    QString m_message;
};

// What every user of a local model creates around one backend, for the length of one run.
class LocalAIService {
public:
    explicit LocalAIService(std::shared_ptr<LocalAIModel> model);
    const std::shared_ptr<LocalAIModel>& model() const { return m_model; }
    // A cancelled caller gets GenerationCancelled before the backend is touched; after that
    // the backend's answer or failure, unchanged.
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation = {}) const;

private:
    std::shared_ptr<LocalAIModel> m_model;
};

} // namespace zavovoz
