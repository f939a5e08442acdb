#pragma once
// One worker program run by the client: its three pipes, a reader of its standard output and
// the wait for its end, each on a thread of its own. The reader and the waiter tell the
// client through the callbacks, which carry the run's generation so that a late notice of an
// older run is told apart; they run on those threads. The client's thread owns the object.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

namespace zavovoz {

class WorkerChildProcess {
public:
    // The longest line read from the program: far more than any answer a cell can hold. A
    // longer one is skipped to its end without being held, and told as refused.
    static constexpr qsizetype maximumLineBytes = 16 * 1024 * 1024;

    struct Callbacks {
        std::function<void(quint64 generation, QByteArray line)> line;
        std::function<void(quint64 generation)> lineRefused;
        std::function<void(quint64 generation)> outputEnded;
        std::function<void(quint64 generation)> exited;
    };

    // Starts the program with inherited environment and folder; throws ProcessLaunchError.
    WorkerChildProcess(const QString& program, const QStringList& arguments, quint64 generation, Callbacks callbacks);
    // Closes the input if it is still open; never waits for the program.
    ~WorkerChildProcess();
    WorkerChildProcess(const WorkerChildProcess&) = delete;
    WorkerChildProcess& operator=(const WorkerChildProcess&) = delete;

    quint64 generation() const { return m_generation; }
    qint64 processID() const;
    bool isRunning() const;
    bool outputEnded() const;
    // Writes every byte to the program's input; false when that fails (the program is gone).
    bool write(const QByteArray& bytes);
    void closeInput();
    // Until the program ended or the time passed; true when it ended.
    bool waitForExit(std::chrono::milliseconds limit) const;
    // Asks the system to end the program, unless it has ended.
    void terminate();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    quint64 m_generation;
    int m_inputDescriptor = -1;
};

} // namespace zavovoz
