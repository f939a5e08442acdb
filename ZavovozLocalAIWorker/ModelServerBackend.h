#pragma once
// What both model-server backends share: validating a completion, starting one local model
// server on a free loopback port and polling it until it answers, the one chat exchange per
// completion with its error texts, and stopping the server. A backend adds its command line,
// readiness rule, request body and the path to the answer text.

#include "WorkerConfiguration.h"
#include "WorkerProtocol.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QProcess;
class QTimer;

namespace zavovoz {
class BoundedHTTPExchange;
struct BoundedHTTPAnswer;
} // namespace zavovoz

namespace zavovoz::worker {

// The failures a backend recognises; the description travels as an error reply's message.
class WorkerRuntimeError {
public:
    enum class Kind { runtimeUnavailable, runtimeFailed, invalidRequest, modelNotInstalled };
    WorkerRuntimeError(Kind kind, QString message = {});
    QString errorDescription() const;

private:
    Kind m_kind;
    QString m_message;
};

// A failure of the file system or of the process launcher, passed on as it came.
struct SystemError {
    QString description;
};

// How one completion ended: a result, cancellation, or a failure with its description
// (empty when the failure had none).
struct CompletionOutcome {
    std::optional<WorkerMessage> result;
    bool cancelled = false;
    QString failureDescription;
};

class ModelServerBackend : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const CompletionOutcome&)>;
    // Milliseconds on a clock that only moves forward; the chat's deadline is read from it.
    using Clock = std::function<qint64()>;
    // The longest body a chat answer may have: far more than any answer a cell can hold.
    static constexpr qint64 maximumAnswerBytes = 16 * 1024 * 1024;
    // A server may stay silent for the whole transfer time-out while it generates; its answer
    // then comes at loopback speed. One that still sends after twice that is trickling.
    static constexpr qint64 chatDeadlineMilliseconds = 240000;
    ~ModelServerBackend() override;

    // One completion, from validation to the result; `done` is called exactly once, never
    // before this returns. One completion runs at a time.
    void complete(const WorkerCommand& command, Completion done);
    // The cancellation of the running completion: seen while the server starts (the
    // completion ends as cancelled) and by the chat exchange (which is aborted).
    void cancelTask();
    // Stops the model server if one runs and forgets it, so the next completion starts anew.
    void cancelCurrentRequest();
    void shutdown();

    static QString cleanHTTPError(const QString& body, int status);

protected:
    struct ChatInput {
        QString systemPrompt;
        QString userPrompt;
        double temperature = 0.0;
        qint64 maxOutputTokens = 512;
        QStringList stop;
    };

    // No clock reads the system's monotonic one.
    ModelServerBackend(const WorkerConfiguration& configuration, QObject* parent, Clock clock);

    virtual WorkerRuntime runtime() const = 0;
    // Runs before every launch; throws SystemError.
    virtual void prepareLaunch() { }
    // Sets the program, arguments and environment; throws WorkerRuntimeError.
    virtual void configureServerProcess(QProcess& process, quint16 port) = 0;
    virtual QString readinessPath() const = 0;
    virtual bool isReady(int status) const = 0;
    virtual QString chatPath() const = 0;
    virtual QJsonObject chatBody(const ChatInput& input) const = 0;
    // Member names, with "[0]" for the first element of an array, leading to the answer.
    virtual QStringList answerPath() const = 0;

    const WorkerConfiguration m_configuration;

private:
    enum class Stage { idle, startingServer, chatting };

    void startServerIfNeeded();
    void attemptReadiness();
    void readinessAnswered(BoundedHTTPExchange* exchange, const BoundedHTTPAnswer& answer);
    void sendChatCompletion();
    void chatAnswered(BoundedHTTPExchange* exchange, const BoundedHTTPAnswer& answer);
    QString parseAnswer(const QByteArray& body) const;
    bool serverRunning() const;
    void forgetServer(bool terminate);
    void finish(CompletionOutcome outcome);
    void fail(const QString& description);

    QTimer* m_pause;
    QProcess* m_serverProcess = nullptr;
    std::optional<quint16> m_serverPort;

    Stage m_stage = Stage::idle;
    Completion m_done;
    WorkerCommand m_command;
    QElapsedTimer m_started;
    bool m_cancelled = false;
    int m_attempt = 0;
    QPointer<BoundedHTTPExchange> m_pending;
    Clock m_clock;
};

} // namespace zavovoz::worker
