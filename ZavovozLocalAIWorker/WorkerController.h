#pragma once
// The worker's command handler: one line at a time, at most one completion at a time, cancel
// by id, and the end of the process on "shutdown".

#include "ModelServerBackend.h"
#include "WorkerProtocol.h"

#include <QByteArray>
#include <QObject>

#include <optional>

namespace zavovoz::worker {

class WorkerController : public QObject {
    Q_OBJECT
public:
    WorkerController(ModelServerBackend& model, WorkerLineWriter& writer, QObject* parent = nullptr);

    void handleLine(const QByteArray& line);
    void handle(const WorkerCommand& command);
    // Cancels the running completion, stops the model server and ends the process with
    // status 0, without a reply.
    [[noreturn]] void shutdown();

private:
    void startComplete(const WorkerCommand& command);
    void cancel(std::optional<qint64> id);
    void clearRequest(std::optional<qint64> id);

    ModelServerBackend& m_model;
    WorkerLineWriter& m_writer;
    bool m_running = false;
    std::optional<qint64> m_currentRequestID;
};

} // namespace zavovoz::worker
