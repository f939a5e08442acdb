#include "AI/LFM2LlamaCppModel.h"

#include "AI/LocalAIError.h"
#include "AI/LocalHttpExchange.h"
#include "AI/PlatformErrors.h"
#include "Support/TextServices.h"
#include "Support/TransportError.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <cmath>

namespace zavovoz {

namespace {

QJsonObject chatMessage(const char* role, const QString& content)
{
    return { { QStringLiteral("role"), QString::fromLatin1(role) }, { QStringLiteral("content"), content } };
}

// The first choice's content; throws the decoder's error when the shape is not the one read.
std::optional<QString> firstContent(const QByteArray& body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (!document.isObject())
        throw JSONCodingError(QStringLiteral("The data could not be read because it is not valid JSON."));
    const QJsonValue choices = document.object().value(QStringLiteral("choices"));
    if (!choices.isArray())
        throw JSONCodingError(QStringLiteral("The data could not be read because \"choices\" is missing."));
    std::optional<QString> first;
    for (const QJsonValue& choice : choices.toArray()) {
        const QJsonValue message = choice.toObject().value(QStringLiteral("message"));
        if (!choice.isObject() || !message.isObject())
            throw JSONCodingError(QStringLiteral("The data could not be read because \"message\" is missing."));
        const QJsonObject fields = message.toObject();
        const QJsonValue content = fields.value(QStringLiteral("content"));
        const QJsonValue role = fields.value(QStringLiteral("role"));
        if (!content.isString() || !(role.isUndefined() || role.isNull() || role.isString()))
            throw JSONCodingError(QStringLiteral("The data could not be read because \"content\" is missing."));
        if (!first)
            first = content.toString();
    }
    return first;
}

} // namespace

LFM2LlamaCppModel::LFM2LlamaCppModel(QUrl endpoint, QString modelID)
    : m_endpoint(std::move(endpoint))
    , m_modelID(std::move(modelID))
{
}

QByteArray LFM2LlamaCppModel::requestBody(const LocalAIRequest& request) const
{
    if (!std::isfinite(request.temperature))
        throw JSONCodingError(QStringLiteral("The temperature is not a finite number."));
    const QJsonObject body {
        { QStringLiteral("model"), m_modelID },
        { QStringLiteral("messages"),
            QJsonArray { chatMessage("system", request.systemPrompt), chatMessage("user", request.userPrompt) } },
        { QStringLiteral("temperature"), request.temperature == 0 ? 0.1 : request.temperature },
        { QStringLiteral("top_k"), 50 },
        { QStringLiteral("repetition_penalty"), 1.05 },
        { QStringLiteral("max_tokens"), request.maxOutputTokens },
        { QStringLiteral("stream"), false },
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

LocalAIResponse LFM2LlamaCppModel::generate(const LocalAIRequest& request, const CancellationToken& cancellation)
{
    QElapsedTimer elapsed;
    elapsed.start();
    const QByteArray body = requestBody(request);
    LocalHttpAnswer answer;
    try {
        answer = LocalHttpExchange::postJSON(m_endpoint, body, std::chrono::seconds(120), cancellation);
    } catch (const LocalHttpExchange::Error& error) {
        switch (error.failure) {
        case LocalHttpExchange::Failure::refusedAddress:
        case LocalHttpExchange::Failure::tooLarge:
            throw LocalAIError::runtimeFailed(error.description);
        case LocalHttpExchange::Failure::cancelled:
            throw GenerationCancelled();
        case LocalHttpExchange::Failure::timedOut:
            throw TransportError(TransportError::Kind::timedOut, error.description);
        case LocalHttpExchange::Failure::transport:
            break;
        }
        throw TransportError(TransportError::Kind::connectionFailed, error.description);
    }
    if (answer.statusCode < 200 || answer.statusCode > 299)
        throw LocalAIError::runtimeFailed(httpFailureMessage(answer.body, answer.statusCode));
    const std::optional<QString> content = firstContent(answer.body);
    const QString text = content ? TextServices::trimmed(*content) : QString();
    if (text.isEmpty())
        throw LocalAIError::runtimeFailed(QString::fromLatin1(LocalAIMessages::emptyResult));
    return { text, LocalAIRuntime::llamaCppServer, QStringLiteral("LiquidAI/LFM2.5-1.2B-Instruct-GGUF"),
        elapsed.elapsed() };
}

QString LFM2LlamaCppModel::httpFailureMessage(const QByteArray& data, int statusCode)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(data);
    if (!decoder.hasError()) {
        const QString trimmed = TextServices::trimmed(text);
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QStringLiteral("Local AI could not finish. (%1)").arg(statusCode);
}

} // namespace zavovoz
