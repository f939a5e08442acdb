#pragma once
// The client's side of the worker's JSON lines: the commands it writes and the replies it
// reads. A reply that breaks a rule of the format does not decode at all. Values; any thread.

#include "AI/LocalAIModel.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zavovoz {

struct WorkerCommand {
    std::optional<qint64> id;
    QString type;
    std::optional<QString> systemPrompt;
    std::optional<QString> userPrompt;
    std::optional<double> temperature;
    std::optional<qint64> maxOutputTokens;
    std::optional<QString> responseFormat;

    static WorkerCommand complete(qint64 id, const LocalAIRequest& request);
    static WorkerCommand cancel(qint64 id);
    static WorkerCommand shutdown();
    // Compact JSON of the present fields and one line feed; no other line break.
    QByteArray encodedLine() const;
};

struct WorkerMessage {
    std::optional<qint64> id;
    QString type;
    std::optional<QString> text;
    std::optional<LocalAIRuntime> runtime;
    std::optional<QString> modelID;
    std::optional<qint64> elapsedMilliseconds;
    std::optional<QString> message;

    static std::optional<WorkerMessage> decode(const QByteArray& line);
};

} // namespace zavovoz
