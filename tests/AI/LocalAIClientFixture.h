#pragma once
// What the Local AI suites share: a data folder and settings of the test's own, the fake
// worker's log, a recorder of the load monitor's reports, and completions run on a thread of
// their own while the main thread takes the reports.

#include "AI/LocalAIModelLoadState.h"
#include "AI/LocalAIWorkerClient.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <future>
#include <ostream>

namespace zavovoz {
void PrintTo(const LocalAIModelLoadState& state, std::ostream* stream);
}

namespace zavovoz::testing {

QString fakeWorkerProgram();

// Generous bounds for a loaded machine; never a measure of speed.
inline constexpr int processLimitMilliseconds = 60000;

// Runs the main event loop until `done` holds; false after the bound.
bool spinUntil(const std::function<bool()>& done, int limitMilliseconds = processLimitMilliseconds);

// A completion on its own thread; the main thread goes on taking events.
std::future<LocalAIResponse> startCompletion(
    LocalAIWorkerClient& client, const QString& userPrompt, const CancellationToken& token = {});
// The completion's answer once it has one, with the events taken meanwhile; rethrows its failure.
LocalAIResponse finish(std::future<LocalAIResponse>& completion);
// The failure text of a completion that must fail; "" with a test failure when it succeeds.
QString failureOf(std::future<LocalAIResponse>& completion);

class LocalAIFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString path(const QString& relative) const;
    void setActiveModel(const QString& id);
    // The model file of the entry, so that the entry counts as installed.
    void installModel(const QString& id);
    // A resources folder with the given files (executable ones marked so); the client and the
    // backends look there.
    void useResources(const QStringList& files, const QStringList& executables = {});

    // The fake worker's log, one object a line, of one kind ("start", "line").
    QList<QJsonObject> workerEvents(const QString& kind) const;
    // The commands fake workers read, decoded, in order.
    QList<QJsonObject> workerCommands() const;
    bool waitForWorkerEvents(const QString& kind, int count) const;

    // Reports of the load monitor since the last clear.
    QList<LocalAIModelLoadState> reports;
    // Takes the pending reports.
    void drainReports();
    // Takes the pending reports and forgets all so far.
    void resetReports();

private:
    QTemporaryDir m_folder;
    QMetaObject::Connection m_monitor;
};

} // namespace zavovoz::testing
