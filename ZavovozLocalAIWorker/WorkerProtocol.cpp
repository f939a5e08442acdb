/*
 * Converts between JSON lines and the worker's command and message structs, and writes replies to
 * a file descriptor. Decoding runs each optional key through a typed reader and collects failures
 * in one flag, so a single bad value rejects the whole command. Encoding leaves absent fields out.
 * The writer builds the JSON first, then holds its mutex while the record and its line feed go
 * out, repeating partial writes until every byte is sent or a write fails.
 */
#include "WorkerProtocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cerrno>
#include <unistd.h>

namespace zavovoz::worker {

QString workerRuntimeRawValue(WorkerRuntime runtime)
{
    return runtime == WorkerRuntime::liteRTLM ? QStringLiteral("liteRTLM") : QStringLiteral("llamaCppServer");
}

namespace {

// A JSON number that is a whole value within the 64-bit signed range.
std::optional<qint64> integralValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger returns its default for a number that is not a whole qint64, so two different
    // defaults expose it: 1.5 gives 0 and 1 and is refused, while 7 gives 7 twice.
    const qint64 low = value.toInteger(0);
    const qint64 high = value.toInteger(1);
    if (low != high)
        return std::nullopt;
    return low;
}

// Reads one optional key: absent and null give an empty field; a present value of
// another type makes the whole line unreadable (`ok` false).
template <typename T, typename Read>
void readOptional(const QJsonObject& object, const char* key, std::optional<T>& field, bool& ok, Read read)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return;
    // The flag is only ever lowered, so a later good key cannot hide an earlier bad one.
    field = read(value);
    if (!field)
        ok = false;
}

std::optional<QString> stringValue(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

std::optional<WorkerCommand> WorkerCommand::decode(const QByteArray& line)
{
    QJsonParseError parseError;
    // The parser reports invalid UTF-8 as an error; after this round trip a stray byte inside a
    // string is a replacement character and the line can still parse.
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(line).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // The one required key. Its value is not checked here: an unfamiliar type still decodes and is
    // left to the controller to answer.
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        return std::nullopt;

    WorkerCommand command;
    command.type = type.toString();
    bool ok = true;
    readOptional(object, "id", command.id, ok, integralValue);
    readOptional(object, "systemPrompt", command.systemPrompt, ok, stringValue);
    readOptional(object, "userPrompt", command.userPrompt, ok, stringValue);
    readOptional(object, "temperature", command.temperature, ok, [](const QJsonValue& value) {
        return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
    });
    readOptional(object, "maxOutputTokens", command.maxOutputTokens, ok, integralValue);
    readOptional(object, "responseFormat", command.responseFormat, ok,
        [](const QJsonValue& value) -> std::optional<WorkerResponseFormat> {
            // Matching is exact, so "JSON" in capitals makes the line unreadable.
            if (value == QJsonValue(QStringLiteral("text")))
                return WorkerResponseFormat::text;
            if (value == QJsonValue(QStringLiteral("json")))
                return WorkerResponseFormat::json;
            return std::nullopt;
        });
    readOptional(object, "stop", command.stop, ok, [](const QJsonValue& value) -> std::optional<QStringList> {
        if (!value.isArray())
            return std::nullopt;
        QStringList texts;
        // One element that is not a string refuses the list; an empty array gives a present, empty
        // list.
        for (const QJsonValue& element : value.toArray()) {
            if (!element.isString())
                return std::nullopt;
            texts.append(element.toString());
        }
        return texts;
    });
    if (!ok)
        return std::nullopt;
    return command;
}

WorkerMessage WorkerMessage::error(std::optional<qint64> id, const QString& message)
{
    WorkerMessage reply;
    reply.id = id;
    reply.type = QStringLiteral("error");
    reply.message = message;
    return reply;
}

QByteArray WorkerMessage::encoded() const
{
    QJsonObject object;
    if (id)
        object.insert(QLatin1String("id"), *id);
    object.insert(QLatin1String("type"), type);
    if (text)
        object.insert(QLatin1String("text"), *text);
    if (runtime)
        object.insert(QLatin1String("runtime"), workerRuntimeRawValue(*runtime));
    if (modelID)
        object.insert(QLatin1String("modelID"), *modelID);
    if (elapsedMilliseconds)
        object.insert(QLatin1String("elapsedMilliseconds"), *elapsedMilliseconds);
    if (message)
        object.insert(QLatin1String("message"), *message);
    // Compact output has no line breaks, and those inside strings are escaped, so the record stays
    // on one line.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

WorkerLineWriter::WorkerLineWriter(int descriptor)
    : m_descriptor(descriptor)
{
}

void WorkerLineWriter::write(const WorkerMessage& message)
{
    const QByteArray json = message.encoded();
    if (json.isEmpty())
        return;
    const QMutexLocker locker(&m_lock);
    // A client that has gone away is not told anything; the worker keeps running until its
    // input ends.
    if (writeAll(json.constData(), json.size()))
        writeAll("\n", 1);
}

bool WorkerLineWriter::writeAll(const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(m_descriptor, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may take only part of the data: if 4 of 10 bytes go out, the next turn sends the
        // remaining 6.
        data += written;
        size -= written;
    }
    return true;
}

} // namespace zavovoz::worker
