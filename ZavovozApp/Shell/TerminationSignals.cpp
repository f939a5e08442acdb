/*
 * Turns SIGTERM and SIGINT into a Qt signal through a socket pair. The handler writes a byte to
 * end 0, which wakes the notifier watching end 1 in the event loop; its slot empties the socket
 * and emits quitRequested(). The pair is a file-level array because a plain signal handler gets no
 * object to work with.
 */
#include "Shell/TerminationSignals.h"

#include "Support/Logging.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zavovoz {

namespace {

int signalPipe[2] = { -1, -1 };

void writeSignalByte(int)
{
    // Only async-signal-safe calls here; a full pipe drops the byte, which is harmless
    // because one pending byte is enough to start the quit.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

void installHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        Logging::warning("Shell", QStringLiteral("termination signals end the process without saving"));
        return;
    }
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[64];
        // Signals that arrive close together are drained in one pass and so ask for one quit; the
        // non-blocking read ends the loop once nothing is left.
        while (::read(signalPipe[1], buffer, sizeof buffer) > 0) { }
        emit quitRequested();
    });
    // Installed last, when both ends and their reader exist.
    installHandler(SIGTERM, writeSignalByte);
    installHandler(SIGINT, writeSignalByte);
}

TerminationSignals::~TerminationSignals()
{
    // Default actions return before the ends close, so no handler can write to a closed or reused
    // descriptor.
    installHandler(SIGTERM, SIG_DFL);
    installHandler(SIGINT, SIG_DFL);
    delete m_notifier;
    for (int& end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

} // namespace zavovoz
