#include "AI/MLXServerModel.h"

#include "AI/LocalAIError.h"
#include "AI/LocalAIPlatform.h"
#include "AI/LocalHttpExchange.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStringDecoder>

#include <cmath>

namespace zavovoz {

namespace {

QString activeModelName()
{
    QSettings settings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization());
    const QVariant stored = settings.value(QStringLiteral("LocalAIActiveModelID"));
    return stored.isValid() ? stored.toString() : QStringLiteral("gemma-4-e4b-it-litert-lm");
}

[[noreturn]] void fail(const QString& sentence) { throw LocalAIError::runtimeFailed(sentence); }

} // namespace

MLXServerModel::MLXServerModel(QUrl baseURL)
    : m_baseURL(std::move(baseURL))
{
}

QUrl MLXServerModel::endpoint() const
{
    QUrl url = m_baseURL;
    QString path = url.path();
    if (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1/chat/completions"));
    return url;
}

QByteArray MLXServerModel::requestBody(const QString& modelName, const LocalAIRequest& request)
{
    if (!std::isfinite(request.temperature))
        fail(QStringLiteral("Failed to encode request payload."));
    QJsonObject body {
        { QStringLiteral("model"), modelName },
        { QStringLiteral("messages"),
            QJsonArray {
                QJsonObject { { QStringLiteral("role"), QStringLiteral("system") },
                    { QStringLiteral("content"), request.systemPrompt } },
                QJsonObject { { QStringLiteral("role"), QStringLiteral("user") },
                    { QStringLiteral("content"), request.userPrompt } },
            } },
        { QStringLiteral("temperature"), request.temperature },
        { QStringLiteral("max_tokens"), request.maxOutputTokens },
    };
    if (request.responseFormat == AIResponseFormat::json)
        body.insert(QStringLiteral("response_format"),
            QJsonObject { { QStringLiteral("type"), QStringLiteral("json_object") } });
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

LocalAIResponse MLXServerModel::generate(const LocalAIRequest& request, const CancellationToken& cancellation)
{
    const QString modelName = activeModelName();
    QElapsedTimer elapsed;
    elapsed.start();
    const QByteArray body = requestBody(modelName, request);
    LocalHttpAnswer answer;
    try {
        answer = LocalHttpExchange::postJSON(endpoint(), body, std::chrono::seconds(60), cancellation);
    } catch (const LocalHttpExchange::Error& error) {
        if (error.failure == LocalHttpExchange::Failure::refusedAddress
            || error.failure == LocalHttpExchange::Failure::tooLarge)
            fail(error.description);
        fail(QStringLiteral("Could not connect to the local MLX server. Please start it using:\n"
                            "python3 -m mlx_lm.server --model <model_path> --port 8080"));
    }
    if (answer.statusCode != 200) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(answer.body);
        fail(QStringLiteral("Local MLX server error: ")
            + (decoder.hasError() ? QStringLiteral("Status code %1").arg(answer.statusCode) : text));
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    const QJsonValue choices = document.object().value(QStringLiteral("choices"));
    bool readable = document.isObject() && choices.isArray();
    std::optional<QString> content;
    bool first = true;
    for (const QJsonValue& choice : choices.toArray()) {
        const QJsonValue message = choice.toObject().value(QStringLiteral("message"));
        const QJsonValue value = message.toObject().value(QStringLiteral("content"));
        if (!choice.isObject() || !message.isObject() || !(value.isString() || value.isNull() || value.isUndefined())) {
            readable = false;
            break;
        }
        if (first && value.isString())
            content = value.toString();
        first = false;
    }
    if (!readable)
        fail(QStringLiteral("Failed to parse local MLX server response. Ensure mlx-lm package is up to date."));
    if (!content)
        fail(QStringLiteral("No content returned from local MLX server choices."));
    return { *content, LocalAIRuntime::mlxServer, modelName, elapsed.elapsed() };
}

} // namespace zavovoz
