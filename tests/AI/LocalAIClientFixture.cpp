/*
 * Gives each Local AI test a temporary world of its own and lets it drive a blocking client
 * without stopping the main event loop. SetUp points the data folder, resources, settings and
 * worker log at fresh places and then starts recording the load monitor's states; TearDown undoes
 * the process-wide parts. Completions run on a second thread while spinUntil processes events on
 * the calling one, which is how posted reports reach the recorder. What the worker saw is read
 * back from its log file, so waits on it are polls of that file.
 */
#include "LocalAIClientFixture.h"

#include "AI/LocalAIModelLoadMonitor.h"
#include "AI/LocalAIPlatform.h"
#include "AI/LocalModelManifest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <QThread>

namespace zavovoz {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// state type. A state without a model prints as "unloaded(-)".
void PrintTo(const LocalAIModelLoadState& state, std::ostream* stream)
{
    // Indexed by the number of the kind, so the names must keep the order of the enumeration, and
    // a new kind needs a name here.
    static const char* const names[] = { "loading", "loaded", "busy", "unloading", "failed", "unloaded" };
    *stream << names[static_cast<int>(state.kind())] << '('
            << state.modelID().value_or(QStringLiteral("-")).toStdString();
    if (!state.message().isEmpty())
        *stream << ", " << state.message().toStdString();
    *stream << ')';
}

} // namespace zavovoz

namespace zavovoz::testing {

QString fakeWorkerProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("FakeWorker"));
}

// The condition is tested before the deadline, so one that already holds succeeds whatever the
// limit. It is called many times and should have no side effects that matter.
bool spinUntil(const std::function<bool()>& done, int limitMilliseconds)
{
    const QDeadlineTimer deadline(limitMilliseconds);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the short sleep keeps the loop
        // from taking a whole core.
        QThread::msleep(2);
    }
    // Takes events posted just before the condition came true, so that the caller sees their
    // effects too.
    QCoreApplication::processEvents();
    return true;
}

// The request and the token are copied into the thread, but the client is held by reference and
// must outlive the future. Declaring the client first ensures that, since a future from std::async
// waits for its thread when destroyed.
std::future<LocalAIResponse> startCompletion(
    LocalAIWorkerClient& client, const QString& userPrompt, const CancellationToken& token)
{
    LocalAIRequest request;
    request.systemPrompt = QStringLiteral("system");
    request.userPrompt = userPrompt;
    request.maxOutputTokens = 64;
    return std::async(std::launch::async, [&client, request, token] { return client.complete(request, token); });
}

LocalAIResponse finish(std::future<LocalAIResponse>& completion)
{
    // A wait of zero seconds only asks whether the answer is there, so events go on being
    // processed between the questions.
    EXPECT_TRUE(spinUntil([&] { return completion.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    // get() empties the future, so a completion can be finished only once.
    return completion.get();
}

QString failureOf(std::future<LocalAIResponse>& completion)
{
    try {
        const LocalAIResponse response = finish(completion);
        ADD_FAILURE() << "the completion succeeded: " << response.text.toStdString();
    } catch (const ZavovozError& error) {
        return error.description();
    }
    return {};
}

// The order matters at the end: leftover events are processed before the recorder is connected, or
// they would land in this test's reports.
void LocalAIFixture::SetUp()
{
    ASSERT_TRUE(m_folder.isValid());
    const QString data = path(QStringLiteral("data"));
    QDir().mkpath(data);
    // The provider is called long after SetUp has returned, so it captures the path by value.
    LocalAIPlatform::setDataFolderProvider([data] { return data; });
    // This folder is never created, so a test finds no bundled runtime until it calls
    // useResources.
    LocalAIPlatform::setResourcesFolderOverride(path(QStringLiteral("no-resources")));
    QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization()).clear();
    qputenv("FAKE_WORKER_LOG", QFile::encodeName(path(QStringLiteral("worker-log.jsonl"))));
    // The environment belongs to the whole process, so switches set by an earlier test would
    // otherwise still hold.
    for (const char* variable : { "FAKE_WORKER_IGNORE_SHUTDOWN", "FAKE_WORKER_IGNORE_TERM",
             "ZAVOVOZ_LOCAL_AI_USE_EXTERNAL_LLAMA", "ZAVOVOZ_LOCAL_AI_USE_CLI", "ZAVOVOZ_LOCAL_AI_USE_IN_PROCESS" })
        qunsetenv(variable);
    // Reports that clients of an earlier test posted are not this test's.
    QCoreApplication::processEvents();
    m_monitor = QObject::connect(&LocalAIModelLoadMonitor::shared(), &LocalAIModelLoadMonitor::stateChanged,
        [this](const LocalAIModelLoadState& state) { reports.append(state); });
}

void LocalAIFixture::TearDown()
{
    // The recorder captures this fixture, while the monitor is shared and lives on; a connection
    // left in place would call into a destroyed object.
    QObject::disconnect(m_monitor);
    LocalAIPlatform::setDataFolderProvider({});
    LocalAIPlatform::setResourcesFolderOverride(std::nullopt);
}

QString LocalAIFixture::path(const QString& relative) const { return m_folder.filePath(relative); }

void LocalAIFixture::setActiveModel(const QString& id)
{
    QSettings(LocalAIPlatform::settingsOrganization(), LocalAIPlatform::settingsOrganization())
        .setValue(QStringLiteral("LocalAIActiveModelID"), id);
}

// Creates an empty file at the entry's model path. An id the catalogue lacks installs the default
// entry instead.
void LocalAIFixture::installModel(const QString& id)
{
    const LocalModelManifest entry = LocalModelManifest::lookup(id).value_or(LocalModelManifest::defaultEntry());
    QDir().mkpath(QFileInfo(entry.modelFilePath()).path());
    QFile file(entry.modelFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// Files of earlier calls stay in the folder, so calls add up. A name given in both lists ends up
// executable.
void LocalAIFixture::useResources(const QStringList& files, const QStringList& executables)
{
    const QString resources = path(QStringLiteral("resources"));
    for (const QString& name : files + executables) {
        const QString file = QDir(resources).filePath(name);
        QDir().mkpath(QFileInfo(file).path());
        QFile made(file);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("#!/bin/sh\n");
        made.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executables.contains(name))
            permissions |= QFile::ExeOwner;
        made.setPermissions(permissions);
    }
    LocalAIPlatform::setResourcesFolderOverride(resources);
}

// Reads the whole log afresh on each call; a log that does not exist yet counts as no events. A
// line still being written does not parse, gives an empty object and is passed over, and a later
// poll picks it up complete.
QList<QJsonObject> LocalAIFixture::workerEvents(const QString& kind) const
{
    QList<QJsonObject> events;
    QFile file(path(QStringLiteral("worker-log.jsonl")));
    if (!file.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (!event.isEmpty() && event.value(QStringLiteral("event")).toString() == kind)
            events.append(event);
    }
    return events;
}

QList<QJsonObject> LocalAIFixture::workerCommands() const
{
    QList<QJsonObject> commands;
    // The "line" field holds the command as text that is itself JSON, hence the second decoding.
    for (const QJsonObject& event : workerEvents(QStringLiteral("line")))
        commands.append(QJsonDocument::fromJson(event.value(QStringLiteral("line")).toString().toUtf8()).object());
    return commands;
}

// Counts from the start of the test, not from this call, so events already logged count towards
// the number.
bool LocalAIFixture::waitForWorkerEvents(const QString& kind, int count) const
{
    return spinUntil([&] { return workerEvents(kind).size() >= count; });
}

void LocalAIFixture::drainReports() { QCoreApplication::processEvents(); }

void LocalAIFixture::resetReports()
{
    // Without this, reports already posted would arrive after the clear and be taken for new ones.
    drainReports();
    reports.clear();
}

} // namespace zavovoz::testing
