#pragma once
// The assistant's automation-chat routes on a fake cloud service: one session, runs answered
// in turn (the last one standing) with an assistant text and optionally a drafted artifact,
// the artifacts themselves (blueprint and preview, either missing, or a failed load) and the
// apply report, each of which a test may delay or fail. Main thread.

#include "TestSupport/FakeCloudServer.h"

#include <QJsonObject>
#include <QUuid>
#include <optional>

namespace zavovoz::testing {

class FakeZadAutomationAssistant {
public:
    explicit FakeZadAutomationAssistant(FakeCloudServer& server);

    // A finished run with this text (none: the key is left out) naming `artifact` when given.
    static FakeHttpServer::Answer turn(const std::optional<QString>& assistantText,
        const std::optional<QUuid>& artifact = std::nullopt, int delayMilliseconds = 0);
    // A run that ended failed with this error code.
    static FakeHttpServer::Answer failedTurn(const QString& errorCode);
    // A run still running, as every poll of it then answers.
    FakeHttpServer::Answer runningTurn();
    void answerTurns(const QList<FakeHttpServer::Answer>& turns);

    // The artifact's envelope, with the blueprint and preview given.
    void draft(const QUuid& artifact, const std::optional<QJsonObject>& blueprint,
        const std::optional<QJsonObject>& preview = std::nullopt);
    // "Notify on new task": a record created in "tasks" shows a notification naming the
    // task by its "name" field.
    static QJsonObject notifyBlueprint();
    static QJsonObject notifyPreview();

    void delaySession(int delayMilliseconds);
    void failApply(const QUuid& artifact);

    QString sessionsPath() const { return QStringLiteral("/api/v1/ai/sessions"); }
    QString messagesPath() const;
    QString runsPath() const;
    QString artifactPath(const QUuid& id) const;
    QString applyPath(const QUuid& id) const;

    const QUuid sessionID = QUuid::createUuid();
    const QUuid runningRunID = QUuid::createUuid();

private:
    QJsonObject session() const;

    FakeCloudServer& m_server;
};

} // namespace zavovoz::testing
