#pragma once
// Runs the real worker program over its pipes, and reads what the fake model servers it
// launches wrote to their log.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <ostream>

// Replies and bodies show as their JSON text in failures.
inline void PrintTo(const QJsonObject& object, std::ostream* stream)
{
    *stream << QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

namespace zavovoz::testing {

QString workerProgram();
QString fakeModelServerProgram();

// Generous limits for what a loaded machine may take; never a measure of speed.
inline constexpr int replyLimitMilliseconds = 90000;

class WorkerProcess {
public:
    WorkerProcess(
        const QStringList& arguments, const QProcessEnvironment& environment, const QString& workingDirectory = {});
    ~WorkerProcess();

    void send(const QByteArray& line);
    // The next reply line, raw; empty with a test failure when none comes.
    QByteArray nextLine();
    QJsonObject nextReply();
    // Sends a ping with this id and returns every reply that came before its pong.
    QList<QJsonObject> repliesBeforePong(qint64 id);
    void closeInput();
    // Waits for the end; false when the program did not end within the limit.
    bool waitForExit();
    bool exitedNormallyWith(int status) const;
    QByteArray remainingOutput();
    QByteArray standardError();
    qint64 pid() const;
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_buffer;
};

// A folder with a model file, a fake-server log and the environment that points the fake
// servers at that log.
class WorkerSetup {
public:
    WorkerSetup();
    QString path(const QString& relative) const;
    QString modelPath() const { return path(QStringLiteral("model.gguf")); }
    // A runtime script that runs the fake server, as the application's script runs the tool.
    QString writeRuntimeScript(const QString& name = QStringLiteral("litert-lm.sh"), bool executable = false) const;
    QStringList llamaArguments(const QStringList& extra = {}) const;
    QStringList liteRTArguments(const QStringList& extra = {}) const;
    QProcessEnvironment environment;

    // The fake servers' log so far, one object a line.
    QList<QJsonObject> events() const;
    QList<QJsonObject> events(const QString& kind) const;
    // Waits until the log holds an event that `accept` takes; the first such one.
    std::optional<QJsonObject> waitForEvent(const std::function<bool(const QJsonObject&)>& accept) const;
    std::optional<QJsonObject> waitForEventCount(const QString& kind, int count) const;

private:
    QTemporaryDir m_folder;
};

// True once the process is gone (or a zombie nobody waits for).
bool processGone(qint64 pid);
bool waitUntilGone(qint64 pid);

} // namespace zavovoz::testing
