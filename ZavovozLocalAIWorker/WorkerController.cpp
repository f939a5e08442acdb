/*
 * Decodes input lines, acts on them and answers through the shared writer. A completion is
 * recorded as running before the backend starts it; its outcome comes back through a callback,
 * which clears the record and writes the reply. Cancelling writes nothing itself, as the cancelled
 * reply comes from that same callback. The running flag and request id have no lock, so commands
 * and outcomes must arrive on one thread.
 */
#include "WorkerController.h"

#include <unistd.h>

namespace zavovoz::worker {

WorkerController::WorkerController(ModelServerBackend& model, WorkerLineWriter& writer, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_writer(writer)
{
}

void WorkerController::handleLine(const QByteArray& line)
{
    const std::optional<WorkerCommand> command = WorkerCommand::decode(line);
    if (!command) {
        m_writer.write(WorkerMessage::error(std::nullopt, QString::fromLatin1(messages::unreadableRequest)));
        return;
    }
    handle(*command);
}

void WorkerController::handle(const WorkerCommand& command)
{
    if (command.type == QLatin1String("complete")) {
        startComplete(command);
    } else if (command.type == QLatin1String("cancel")) {
        cancel(command.id);
    } else if (command.type == QLatin1String("ping")) {
        WorkerMessage pong;
        pong.id = command.id;
        pong.type = QStringLiteral("pong");
        m_writer.write(pong);
    } else if (command.type == QLatin1String("shutdown")) {
        shutdown();
    } else {
        m_writer.write(WorkerMessage::error(command.id, QString::fromLatin1(messages::unknownCommand)));
    }
}

void WorkerController::shutdown()
{
    if (m_running)
        m_model.cancelTask();
    // _exit runs no destructors, so the backend has to be stopped by hand first.
    m_model.shutdown();
    ::_exit(0);
}

void WorkerController::startComplete(const WorkerCommand& command)
{
    if (m_running) {
        m_writer.write(WorkerMessage::error(command.id, QString::fromLatin1(messages::alreadyRunning)));
        return;
    }
    // Set before complete() is called, so that an outcome delivered before it returns still finds
    // a record to clear; otherwise the flag would stay set and later completions would be refused.
    m_running = true;
    m_currentRequestID = command.id;
    const std::optional<qint64> id = command.id;
    m_model.complete(command, [this, id](const CompletionOutcome& outcome) {
        WorkerMessage reply;
        if (outcome.result) {
            reply = *outcome.result;
        } else if (outcome.cancelled) {
            reply.id = id;
            reply.type = QStringLiteral("cancelled");
            reply.message = QString::fromLatin1(messages::cancelled);
        } else {
            reply = WorkerMessage::error(id,
                outcome.failureDescription.isEmpty() ? QString::fromLatin1(messages::couldNotFinish)
                                                     : outcome.failureDescription);
        }
        // The record goes before the reply is visible: the client may send its next
        // completion as soon as it reads this one.
        clearRequest(id);
        m_writer.write(reply);
    });
}

void WorkerController::cancel(std::optional<qint64> id)
{
    // With request 7 running, a cancel for 8 stops here and one for 7 goes on; a cancel without an
    // id goes on even when nothing is running.
    if (id && !(m_running && m_currentRequestID == id))
        return;
    if (m_running)
        m_model.cancelTask();
    m_model.cancelCurrentRequest();
}

void WorkerController::clearRequest(std::optional<qint64> id)
{
    // Empty ids compare equal, so a completion sent without an id is cleared too.
    if (m_currentRequestID == id) {
        m_running = false;
        m_currentRequestID.reset();
    }
}

} // namespace zavovoz::worker
