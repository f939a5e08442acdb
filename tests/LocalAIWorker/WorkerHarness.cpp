/*
 * Runs the worker program as a child process and talks to it in newline-ended lines, while a fake
 * model server records its events in a log inside the test's own folder. The setup side prepares
 * the model file, environment and arguments, and the process side takes these to start the child.
 * Replies pass from the child's standard output through one buffer, which the line, reply and
 * leftover readers share. What the server saw is found by rereading its log until a time limit
 * passes.
 */
#include "WorkerHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

#include <csignal>

namespace zavovoz::testing {

QString workerProgram()
{
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(QStringLiteral("../../ZavovozApp/Shell/ZavovozLocalAIWorker"));
}

QString fakeModelServerProgram()
{
    // The server is built in this suite's folder; the worker client's suite, a sibling, finds it too.
    return QDir::cleanPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../LocalAIWorker/FakeModelServer")));
}

WorkerProcess::WorkerProcess(
    const QStringList& arguments, const QProcessEnvironment& environment, const QString& workingDirectory)
{
    m_process.setProgram(workerProgram());
    m_process.setArguments(arguments);
    m_process.setProcessEnvironment(environment);
    // An empty directory leaves the child in the test's own working directory.
    if (!workingDirectory.isEmpty())
        m_process.setWorkingDirectory(workingDirectory);
    m_process.start();
    EXPECT_TRUE(m_process.waitForStarted(replyLimitMilliseconds)) << m_process.errorString().toStdString();
}

WorkerProcess::~WorkerProcess()
{
    // A test that ends early must not leave its worker running; waiting after the kill lets the
    // process be reaped.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(replyLimitMilliseconds);
    }
}

void WorkerProcess::send(const QByteArray& line)
{
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(replyLimitMilliseconds);
}

// Takes one line and keeps the rest: with "a\nb" buffered it returns "a" and leaves "b" for the
// next call. On timeout or exit it records a test failure and returns an empty array.
QByteArray WorkerProcess::nextLine()
{
    const QDeadlineTimer deadline(replyLimitMilliseconds);
    for (;;) {
        m_buffer += m_process.readAllStandardOutput();
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            return line;
        }
        // Checked only after reading and searching the buffer, so whole lines left by a worker
        // that has exited are still delivered.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            ADD_FAILURE() << "no reply line came; output so far: " << m_buffer.toStdString();
            return {};
        }
        // The result is ignored because the loop reads again either way. Each wait lasts at most a
        // second and never outlasts the deadline.
        m_process.waitForReadyRead(static_cast<int>(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
}

QJsonObject WorkerProcess::nextReply()
{
    const QByteArray line = nextLine();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_TRUE(document.isObject()) << "not a JSON object: " << line.toStdString();
    return document.object();
}

// Uses a ping as a marker: with id 9, it gathers the replies read before {"id":9,"type":"pong"}.
// The whole object must match, so a pong with another id or an extra field is gathered as a reply.
QList<QJsonObject> WorkerProcess::repliesBeforePong(qint64 id)
{
    send(QStringLiteral(R"({"id":%1,"type":"ping"})").arg(id).toUtf8());
    QList<QJsonObject> replies;
    const QJsonObject pong { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("pong") } };
    for (;;) {
        const QJsonObject reply = nextReply();
        // An empty object is what a failed read gives, so stopping here avoids waiting out the
        // limit again and again.
        if (reply.isEmpty() || reply == pong)
            return replies;
        replies.append(reply);
    }
}

void WorkerProcess::closeInput() { m_process.closeWriteChannel(); }

bool WorkerProcess::waitForExit()
{
    // The state is tested first because waitForFinished returns false for a process that has
    // already finished.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(replyLimitMilliseconds);
}

bool WorkerProcess::exitedNormallyWith(int status) const
{
    // An exit code means something only after a normal exit, so a crash or a running worker gives
    // false.
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
        && m_process.exitCode() == status;
}

// Empties the shared buffer, including any unfinished line; call it after the exit to get
// everything.
QByteArray WorkerProcess::remainingOutput()
{
    m_buffer += m_process.readAllStandardOutput();
    return std::exchange(m_buffer, {});
}

QByteArray WorkerProcess::standardError() { return m_process.readAllStandardError(); }

// Gives 0 once the process has ended, so note the id before stopping the worker.
qint64 WorkerProcess::pid() const { return m_process.processId(); }

WorkerSetup::WorkerSetup()
    : environment(QProcessEnvironment::systemEnvironment())
{
    // Opening for writing creates an empty file, enough for the model path to exist.
    QFile model(modelPath());
    EXPECT_TRUE(model.open(QIODevice::WriteOnly));
    environment.insert(QStringLiteral("FAKE_MODEL_SERVER_LOG"), path(QStringLiteral("server-log.jsonl")));
}

QString WorkerSetup::path(const QString& relative) const { return m_folder.filePath(relative); }

QString WorkerSetup::writeRuntimeScript(const QString& name, bool executable) const
{
    const QString script = path(name);
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The tool replaces the shell, so the signal the worker sends the shell reaches it.
    file.write("#!/bin/sh\nexec '" + QFile::encodeName(fakeModelServerProgram()) + "' \"$@\"\n");
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return script;
}

QStringList WorkerSetup::llamaArguments(const QStringList& extra) const
{
    return QStringList { QStringLiteral("--runtime"), QStringLiteral("llamaCppServer"), QStringLiteral("--model-path"),
        modelPath(), QStringLiteral("--public-model-id"), QStringLiteral("public/lfm"),
        QStringLiteral("--server-model-id"), QStringLiteral("zavovoz-test-model"),
        QStringLiteral("--max-context-tokens"), QStringLiteral("8192"), QStringLiteral("--llama-server-path"),
        fakeModelServerProgram() }
    + extra;
}

// Each call also writes the runtime script anew.
QStringList WorkerSetup::liteRTArguments(const QStringList& extra) const
{
    return QStringList { QStringLiteral("--runtime"), QStringLiteral("liteRTLM"), QStringLiteral("--model-path"),
        modelPath(), QStringLiteral("--public-model-id"), QStringLiteral("public/gemma"),
        QStringLiteral("--server-model-id"), QStringLiteral("zavovoz/test-model"),
        QStringLiteral("--max-context-tokens"), QStringLiteral("8192"), QStringLiteral("--runtime-home"),
        path(QStringLiteral("RuntimeHome")), QStringLiteral("--runtime-script"), writeRuntimeScript() }
    + extra;
}

// A missing log means no events yet. A half-written line parses to an empty object, which stays in
// this list but matches no named kind.
QList<QJsonObject> WorkerSetup::events() const
{
    QFile file(path(QStringLiteral("server-log.jsonl")));
    QList<QJsonObject> events;
    if (!file.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            events.append(QJsonDocument::fromJson(line).object());
    }
    return events;
}

QList<QJsonObject> WorkerSetup::events(const QString& kind) const
{
    QList<QJsonObject> chosen;
    for (const QJsonObject& event : events()) {
        if (event.value(QStringLiteral("event")).toString() == kind)
            chosen.append(event);
    }
    return chosen;
}

// Looks through the whole log every 20 ms, so an event logged before the call can match too.
std::optional<QJsonObject> WorkerSetup::waitForEvent(const std::function<bool(const QJsonObject&)>& accept) const
{
    const QDeadlineTimer deadline(replyLimitMilliseconds);
    while (!deadline.hasExpired()) {
        for (const QJsonObject& event : events()) {
            if (accept(event))
                return event;
        }
        QThread::msleep(20);
    }
    return std::nullopt;
}

// Counts from 1: a count of 2 waits for two events and returns found[1], the second.
std::optional<QJsonObject> WorkerSetup::waitForEventCount(const QString& kind, int count) const
{
    const QDeadlineTimer deadline(replyLimitMilliseconds);
    while (!deadline.hasExpired()) {
        const QList<QJsonObject> found = events(kind);
        if (found.size() >= count)
            return found[count - 1];
        QThread::msleep(20);
    }
    return std::nullopt;
}

bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state follows the parenthesised command name.
    const qsizetype close = text.lastIndexOf(')');
    // The name may itself hold parentheses, hence the last one: in "42 (a) b) Z 1" the state sits
    // two characters after it. A zombie counts as gone, though its entry remains until its parent
    // reaps it.
    return close >= 0 && text.mid(close + 2, 1) == "Z";
}

bool waitUntilGone(qint64 pid)
{
    const QDeadlineTimer deadline(replyLimitMilliseconds);
    while (!deadline.hasExpired()) {
        if (processGone(pid))
            return true;
        QThread::msleep(20);
    }
    return false;
}

} // namespace zavovoz::testing
