#pragma once
// The JSON-lines protocol between the application's worker client and this program: one
// command or reply a line, decoded strictly (a line that breaks a rule is unreadable whole).

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

namespace zavovoz::worker {

enum class WorkerRuntime { liteRTLM, llamaCppServer };
enum class WorkerResponseFormat { text, json };

QString workerRuntimeRawValue(WorkerRuntime runtime);

struct WorkerCommand {
    std::optional<qint64> id;
    QString type;
    std::optional<QString> systemPrompt;
    std::optional<QString> userPrompt;
    std::optional<double> temperature;
    std::optional<qint64> maxOutputTokens;
    std::optional<WorkerResponseFormat> responseFormat;
    std::optional<QStringList> stop;

    // The command of one line's bytes; empty when the line breaks any rule of the protocol.
    // Bytes that are not UTF-8 are replaced by U+FFFD first.
    static std::optional<WorkerCommand> decode(const QByteArray& line);
};

struct WorkerMessage {
    std::optional<qint64> id;
    QString type;
    std::optional<QString> text;
    std::optional<WorkerRuntime> runtime;
    std::optional<QString> modelID;
    std::optional<qint64> elapsedMilliseconds;
    std::optional<QString> message;

    static WorkerMessage error(std::optional<qint64> id, const QString& message);
    // Compact JSON with only the present keys, without the line feed.
    QByteArray encoded() const;
};

namespace messages {
inline constexpr auto unreadableRequest = "Local AI received a request it could not read.";
inline constexpr auto unknownCommand = "Local AI received an unknown command.";
inline constexpr auto alreadyRunning = "Local AI is already running.";
inline constexpr auto couldNotFinish = "Local AI could not finish.";
inline constexpr auto cancelled = "Local AI was cancelled.";
} // namespace messages

// Every reply of the process goes through one writer, so that the JSON of one reply and
// its line feed are never split by another reply. Writes go straight to the descriptor.
class WorkerLineWriter {
public:
    explicit WorkerLineWriter(int descriptor = 1);
    void write(const WorkerMessage& message);

private:
    bool writeAll(const char* data, qsizetype size);

    QMutex m_lock;
    int m_descriptor;
};

} // namespace zavovoz::worker
