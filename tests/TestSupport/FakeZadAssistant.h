#pragma once
// The assistant's routes on a fake cloud service, for one session a test scripts: the
// capabilities (available, or blocked with a reason), the session, its runs (answered in turn:
// the intake, then the blueprint, the last one standing; or failed with an error code) and
// the two artifacts, and what the client sent (messages appended, phases run). Main thread.

#include "TestSupport/FakeCloudServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QUuid>
#include <optional>

namespace zavovoz::testing {

class FakeZadAssistant {
public:
    explicit FakeZadAssistant(FakeCloudServer& server);

    void allow();
    void block(const QString& blockedReason);
    // The intake asks `questions` (none: it needs no clarification); every later run drafts
    // `blueprint`, whose artifact carries no blueprint when it is none. The runs answer after
    // `runDelayMilliseconds`.
    void script(const QJsonArray& questions, const std::optional<QJsonObject>& blueprint, int runDelayMilliseconds = 0);
    // Every run fails with this error code.
    void failRuns(const QString& errorCode);

    // A question with options of the given keys (labels are the keys upper-cased).
    static QJsonObject question(const QString& key, const QString& prompt, const QStringList& optionKeys,
        const QString& recommended = {}, bool allowFreeText = true);
    // "Studio CRM": Clients (Name, Email, Tier select) and Projects (Title, Client link, Due
    // date, Budget number), a kanban and a calendar view, two clients and one project.
    static QJsonObject blueprint();

    QString runsPath() const;
    QString artifactPath(const QUuid& id) const;
    QString messagesPath() const;
    // The phases of the runs started, in order.
    QStringList phasesRun() const;
    QStringList messagesSent() const;

    const QUuid sessionID = QUuid::createUuid();
    const QUuid intakeArtifactID = QUuid::createUuid();
    const QUuid blueprintArtifactID = QUuid::createUuid();

private:
    QJsonObject run(const QString& status, const std::optional<QUuid>& artifact,
        const std::optional<QString>& errorCode = std::nullopt) const;
    QJsonObject artifact(const QUuid& id, const QString& type) const;

    FakeCloudServer& m_server;
};

} // namespace zavovoz::testing
