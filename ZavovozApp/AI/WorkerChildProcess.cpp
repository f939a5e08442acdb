#include "AI/WorkerChildProcess.h"

#include "AI/PlatformErrors.h"

#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zavovoz {

struct WorkerChildProcess::Shared {
    std::mutex lock;
    std::condition_variable ended;
    pid_t pid = 0;
    bool exited = false;
    bool outputEnded = false;
};

namespace {

void closeDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}

// Starts the program with the pipes' child ends as its standard input, output and error.
int spawnWorker(const QString& program, const QStringList& arguments, int input, int output, int error, pid_t& pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, error, 2);
    // The child starts with the default signal dispositions, whatever this process ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    posix_spawnattr_setsigmask(&attributes, &unblocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> storage { path };
    for (const QString& argument : arguments)
        storage.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return spawned;
}

// Hands each line of the output to callbacks.line until the output ends; a line past the limit is
// refused and skipped to its end.
void readOutputLines(int descriptor, quint64 generation, const WorkerChildProcess::Callbacks& callbacks)
{
    QByteArray line;
    bool skipping = false;
    std::vector<char> chunk(65536);
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        // Each byte is looked at once: only the new bytes are searched for the line's end.
        const char* next = chunk.data();
        const char* const end = chunk.data() + count;
        while (next < end) {
            const char* newline = static_cast<const char*>(std::memchr(next, '\n', size_t(end - next)));
            const char* stop = newline ? newline : end;
            if (!skipping && line.size() + (stop - next) > WorkerChildProcess::maximumLineBytes) {
                skipping = true;
                line = QByteArray();
                callbacks.lineRefused(generation);
            }
            if (!skipping)
                line.append(next, stop - next);
            if (!newline)
                break;
            if (!skipping)
                callbacks.line(generation, std::exchange(line, QByteArray()));
            skipping = false;
            next = newline + 1;
        }
    }
}

} // namespace

WorkerChildProcess::WorkerChildProcess(
    const QString& program, const QStringList& arguments, quint64 generation, Callbacks callbacks)
    : m_shared(std::make_shared<Shared>())
    , m_generation(generation)
{
    int input[2] = { -1, -1 };
    int output[2] = { -1, -1 };
    int error[2] = { -1, -1 };
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0) {
        const int failure = errno;
        for (int* pair : { input, output, error }) {
            closeDescriptor(pair[0]);
            closeDescriptor(pair[1]);
        }
        throw ProcessLaunchError(program, failure);
    }
    pid_t pid = 0;
    const int spawned = spawnWorker(program, arguments, input[0], output[1], error[1], pid);
    closeDescriptor(input[0]);
    closeDescriptor(output[1]);
    closeDescriptor(error[1]);
    // The worker's standard error is connected but never read: its read end goes at once.
    closeDescriptor(error[0]);
    if (spawned != 0) {
        closeDescriptor(input[1]);
        closeDescriptor(output[0]);
        throw ProcessLaunchError(program, spawned);
    }
    m_shared->pid = pid;
    m_inputDescriptor = input[1];

    // The reader owns the output's read end and closes it at the end of the output, so the
    // descriptor is never closed under a read.
    std::thread([shared = m_shared, generation, callbacks, descriptor = output[0]] {
        readOutputLines(descriptor, generation, callbacks);
        ::close(descriptor);
        {
            const std::lock_guard guard(shared->lock);
            shared->outputEnded = true;
        }
        callbacks.outputEnded(generation);
    }).detach();

    // The waiter learns of the end without reaping first, so that terminate() never signals a
    // process number the system has handed to another program.
    std::thread([shared = m_shared, generation, callbacks, pid] {
        siginfo_t info {};
        while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) { }
        {
            const std::lock_guard guard(shared->lock);
            shared->exited = true;
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        }
        shared->ended.notify_all();
        callbacks.exited(generation);
    }).detach();
}

WorkerChildProcess::~WorkerChildProcess() { closeInput(); }

qint64 WorkerChildProcess::processID() const { return m_shared->pid; }

bool WorkerChildProcess::isRunning() const
{
    const std::lock_guard guard(m_shared->lock);
    return !m_shared->exited;
}

bool WorkerChildProcess::outputEnded() const
{
    const std::lock_guard guard(m_shared->lock);
    return m_shared->outputEnded;
}

bool WorkerChildProcess::write(const QByteArray& bytes)
{
    if (m_inputDescriptor < 0)
        return false;
    // A write to a program that has gone fails with EPIPE instead of ending this process: the
    // signal is held for this thread while it writes and taken back afterwards.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const char* data = bytes.constData();
    qsizetype remaining = bytes.size();
    bool written = true;
    while (remaining > 0) {
        const ssize_t count = ::write(m_inputDescriptor, data, static_cast<size_t>(remaining));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            written = false;
            break;
        }
        data += count;
        remaining -= count;
    }
    if (!written) {
        const timespec none { 0, 0 };
        while (sigtimedwait(&pipeSignal, nullptr, &none) > 0) { }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

void WorkerChildProcess::closeInput() { closeDescriptor(m_inputDescriptor); }

bool WorkerChildProcess::waitForExit(std::chrono::milliseconds limit) const
{
    std::unique_lock guard(m_shared->lock);
    return m_shared->ended.wait_for(guard, limit, [this] { return m_shared->exited; });
}

void WorkerChildProcess::terminate()
{
    const std::lock_guard guard(m_shared->lock);
    if (!m_shared->exited)
        ::kill(m_shared->pid, SIGTERM);
}

} // namespace zavovoz
