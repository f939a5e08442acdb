/*
 * Turns commands into single lines of JSON for the worker and its lines back into messages.
 * Optional fields carry the format: an empty one is left out when written, and a missing or null
 * one stays empty when read. Decoding is all or nothing, so a caller gets a message with every
 * known field checked for its kind, or none.
 */
#include "AI/WorkerWire.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace zavovoz {

namespace {

// False when the key holds a value of another kind; absent and null leave `field` empty.
bool readString(const QJsonObject& object, const char* key, std::optional<QString>& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    field = value.toString();
    return true;
}

// Accepts whole numbers only. toInteger() gives 0 for a number with a fraction, so 2.5 becomes 0,
// differs from 2.5 when compared as a double and is refused, while 3.0 is read as 3.
bool readInteger(const QJsonObject& object, const char* key, std::optional<qint64>& field)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    const qint64 integer = value.toInteger();
    if (static_cast<double>(integer) != value.toDouble())
        return false;
    field = integer;
    return true;
}

} // namespace

// Every response format other than json goes out as "text".
WorkerCommand WorkerCommand::complete(qint64 id, const LocalAIRequest& request)
{
    WorkerCommand command;
    command.id = id;
    command.type = QStringLiteral("complete");
    command.systemPrompt = request.systemPrompt;
    command.userPrompt = request.userPrompt;
    command.temperature = request.temperature;
    command.maxOutputTokens = request.maxOutputTokens;
    command.responseFormat
        = request.responseFormat == AIResponseFormat::json ? QStringLiteral("json") : QStringLiteral("text");
    return command;
}

WorkerCommand WorkerCommand::cancel(qint64 id)
{
    WorkerCommand command;
    command.id = id;
    command.type = QStringLiteral("cancel");
    return command;
}

// Carries no id, since it concerns no single request.
WorkerCommand WorkerCommand::shutdown()
{
    WorkerCommand command;
    command.type = QStringLiteral("shutdown");
    return command;
}

// The line feed ends the command for a reader that splits on lines. Breaks inside a prompt are
// escaped by the JSON writer, so they can't end it early. cancel(7) gives {"id":7,"type":"cancel"}
// and the line feed.
QByteArray WorkerCommand::encodedLine() const
{
    QJsonObject object { { QStringLiteral("type"), type } };
    if (id)
        object.insert(QStringLiteral("id"), *id);
    if (systemPrompt)
        object.insert(QStringLiteral("systemPrompt"), *systemPrompt);
    if (userPrompt)
        object.insert(QStringLiteral("userPrompt"), *userPrompt);
    if (temperature)
        object.insert(QStringLiteral("temperature"), *temperature);
    if (maxOutputTokens)
        object.insert(QStringLiteral("maxOutputTokens"), *maxOutputTokens);
    if (responseFormat)
        object.insert(QStringLiteral("responseFormat"), *responseFormat);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<WorkerMessage> WorkerMessage::decode(const QByteArray& line)
{
    // Text that doesn't parse gives a null document, which is no object either, so one test covers
    // both.
    const QJsonDocument document = QJsonDocument::fromJson(line);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    WorkerMessage message;
    const QJsonValue type = object.value(QStringLiteral("type"));
    if (!type.isString())
        return std::nullopt;
    message.type = type.toString();
    std::optional<QString> runtime;
    if (!readInteger(object, "id", message.id) || !readString(object, "text", message.text)
        || !readString(object, "runtime", runtime) || !readString(object, "modelID", message.modelID)
        || !readInteger(object, "elapsedMilliseconds", message.elapsedMilliseconds)
        || !readString(object, "message", message.message))
        return std::nullopt;
    // A missing runtime is fine, but a name that localAIRuntimeFromRawValue() doesn't know refuses
    // the whole message.
    if (runtime) {
        message.runtime = localAIRuntimeFromRawValue(*runtime);
        if (!message.runtime)
            return std::nullopt;
    }
    return message;
}

} // namespace zavovoz
