#pragma once
// A backend for a chat-completions server that the user runs on this machine (port 8080 of
// the loopback address unless another base address is given; plain http:// only to loopback).
// No part of the application creates it. Several calls may run at once.

#include "AI/LocalAIModel.h"

#include <QByteArray>
#include <QUrl>

namespace zavovoz {

class MLXServerModel final : public LocalAIModel {
public:
    explicit MLXServerModel(QUrl baseURL = QUrl(QStringLiteral("http://127.0.0.1:8080")));

    // Every failure is LocalAIError::runtimeFailed with one of the backend's sentences.
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) override;
    static QByteArray requestBody(const QString& modelName, const LocalAIRequest& request);
    QUrl endpoint() const;

private:
    QUrl m_baseURL;
};

} // namespace zavovoz
