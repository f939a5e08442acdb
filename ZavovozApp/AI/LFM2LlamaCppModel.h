#pragma once
// A developer backend: each request goes to a llama.cpp server that the developer runs on this
// machine, in that server's chat-completions form. Several calls may run at once.

#include "AI/LocalAIModel.h"

#include <QByteArray>
#include <QUrl>

namespace zavovoz {

class LFM2LlamaCppModel final : public LocalAIModel {
public:
    LFM2LlamaCppModel(QUrl endpoint, QString modelID);

    const QUrl& endpoint() const { return m_endpoint; }
    const QString& modelID() const { return m_modelID; }

    // Throws TransportError, GenerationCancelled and JSONCodingError unchanged.
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) override;
    // The JSON body of one request.
    QByteArray requestBody(const LocalAIRequest& request) const;
    static QString httpFailureMessage(const QByteArray& data, int statusCode);

private:
    QUrl m_endpoint;
    QString m_modelID;
};

} // namespace zavovoz
