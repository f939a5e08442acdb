// ZavovozLocalAIWorker: started by the application with the model on its command line; reads
// one JSON command a line on standard input and answers one JSON line per command.

#include "ServerBackends.h"
#include "WorkerConfiguration.h"
#include "WorkerController.h"
#include "WorkerProtocol.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace zavovoz::worker;

namespace {

int terminationPipe[2] = { -1, -1 };

void noteTermination(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

// Reads standard input line by line and hands each line to the controller, waiting until it
// has been dealt with; the end of input is handed over as a shutdown command.
void readCommands(WorkerController* controller)
{
    const auto deliver = [controller](QByteArray line) {
        QMetaObject::invokeMethod(
            controller, [controller, line] { controller->handleLine(line); }, Qt::BlockingQueuedConnection);
    };
    QByteArray pending;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(0, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        pending.append(buffer, count);
        qsizetype start = 0;
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n', start)) {
            deliver(pending.sliced(start, end - start));
            start = end + 1;
        }
        pending.remove(0, start);
    }
    if (!pending.isEmpty())
        deliver(pending);
    deliver(QByteArrayLiteral("{\"type\":\"shutdown\"}"));
}

} // namespace

int main(int argc, char** argv)
{
    // A client that has gone away makes writes fail; it must not kill the worker before it
    // has stopped its model server.
    std::signal(SIGPIPE, SIG_IGN);

    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    WorkerConfiguration configuration;
    try {
        configuration = WorkerConfiguration::parse(arguments);
    } catch (const WorkerStartupError& error) {
        QString description = error.errorDescription();
        if (description.isEmpty())
            description = QStringLiteral("Local AI worker could not start.");
        std::fputs((description + u'\n').toLocal8Bit().constData(), stderr);
        return 1;
    }

    QCoreApplication application(argc, argv);
    WorkerLineWriter writer;
    std::unique_ptr<ModelServerBackend> model;
    if (configuration.runtime == WorkerRuntime::llamaCppServer)
        model = std::make_unique<WorkerLlamaCppServerModel>(configuration);
    else
        model = std::make_unique<WorkerLiteRTServerModel>(configuration);
    WorkerController controller(*model, writer);

    // SIGTERM ends the worker as "shutdown" does, so its model server is stopped too.
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, &controller, [&controller] { controller.shutdown(); });
        struct sigaction action { };
        action.sa_handler = noteTermination;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
    }

    std::thread(readCommands, &controller).detach();
    application.exec();
    return 0;
}
