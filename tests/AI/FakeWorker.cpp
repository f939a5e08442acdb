// A stand-in for the worker program, started by the client exactly as the real one. It reads
// one JSON command a line and answers "complete" with "echo: " and the user prompt, unless
// the prompt begins with "fake:" and one of these words:
//   die                 exit at once, without an answer
//   hold                no answer until a cancel of its id, answered "cancelled"
//   no-elapsed          a result without elapsedMilliseconds
//   error               an error without a message; "error:<text>" one with that message
//   noise               lines the client must skip before the answer
//   long-line           one line of 64 MiB (written a piece at a time), then "echo: long-line"
//   wait-file:<path>    the answer once that file exists
// It logs its command line and every line it reads, as JSON lines, to FAKE_WORKER_LOG.
// FAKE_WORKER_IGNORE_SHUTDOWN=1 keeps it alive after "shutdown" and the end of its input;
// FAKE_WORKER_IGNORE_TERM=1 makes it ignore the termination signal too; otherwise the signal is
// logged as a "term" event before the program ends.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

void logEvent(QJsonObject event)
{
    QFile file(qEnvironmentVariable("FAKE_WORKER_LOG"));
    if (file.fileName().isEmpty() || !file.open(QIODevice::Append | QIODevice::Unbuffered))
        return;
    event.insert(QStringLiteral("pid"), static_cast<qint64>(::getpid()));
    file.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
}

void reply(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(1, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count <= 0)
            return;
        written += count;
    }
}

void reply(const QJsonObject& object) { reply(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

QJsonObject result(qint64 id, const QString& text, const QString& modelID)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("result") },
        { QStringLiteral("text"), text }, { QStringLiteral("runtime"), QStringLiteral("liteRTLM") },
        { QStringLiteral("modelID"), modelID }, { QStringLiteral("elapsedMilliseconds"), 1 } };
}

QByteArray termLogPath;
QByteArray termLine;

void logTermAndExit(int)
{
    // Only calls that are safe in a signal handler.
    const int descriptor = ::open(termLogPath.constData(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (descriptor >= 0) {
        [[maybe_unused]] const ssize_t written
            = ::write(descriptor, termLine.constData(), static_cast<size_t>(termLine.size()));
        ::close(descriptor);
    }
    ::_exit(0);
}

[[noreturn]] void stayAlive()
{
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int index = 1; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    const QString modelID = arguments.value(arguments.indexOf(QStringLiteral("--public-model-id")) + 1);
    logEvent({ { QStringLiteral("event"), QStringLiteral("start") },
        { QStringLiteral("argv"), QJsonArray::fromStringList(arguments) } });
    const bool ignoreShutdown = qEnvironmentVariable("FAKE_WORKER_IGNORE_SHUTDOWN") == QLatin1String("1");
    if (qEnvironmentVariable("FAKE_WORKER_IGNORE_TERM") == QLatin1String("1")) {
        std::signal(SIGTERM, SIG_IGN);
    } else {
        termLogPath = QFile::encodeName(qEnvironmentVariable("FAKE_WORKER_LOG"));
        termLine = QJsonDocument(QJsonObject { { QStringLiteral("event"), QStringLiteral("term") },
                                     { QStringLiteral("pid"), static_cast<qint64>(::getpid()) } })
                       .toJson(QJsonDocument::Compact)
            + '\n';
        if (!termLogPath.isEmpty())
            std::signal(SIGTERM, logTermAndExit);
    }

    qint64 held = -1;
    std::string text;
    while (std::getline(std::cin, text)) {
        const QByteArray line = QByteArray::fromStdString(text);
        logEvent({ { QStringLiteral("event"), QStringLiteral("line") },
            { QStringLiteral("line"), QString::fromUtf8(line) } });
        const QJsonObject command = QJsonDocument::fromJson(line).object();
        const QString type = command.value(QStringLiteral("type")).toString();
        const qint64 id = command.value(QStringLiteral("id")).toInteger();
        if (type == QLatin1String("shutdown")) {
            if (!ignoreShutdown)
                return 0;
            continue;
        }
        if (type == QLatin1String("cancel")) {
            if (held == id) {
                held = -1;
                reply(
                    QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("cancelled") },
                        { QStringLiteral("message"), QStringLiteral("Local AI was cancelled.") } });
            }
            continue;
        }
        if (type != QLatin1String("complete"))
            continue;
        const QString prompt = command.value(QStringLiteral("userPrompt")).toString();
        if (!prompt.startsWith(QStringLiteral("fake:"))) {
            reply(result(id, QStringLiteral("echo: ") + prompt, modelID));
            continue;
        }
        const QString word = prompt.mid(5);
        if (word == QLatin1String("die")) {
            ::_exit(7);
        } else if (word == QLatin1String("hold")) {
            held = id;
        } else if (word == QLatin1String("no-elapsed")) {
            QJsonObject partial = result(id, QStringLiteral("partial"), modelID);
            partial.remove(QStringLiteral("elapsedMilliseconds"));
            reply(partial);
        } else if (word.startsWith(QLatin1String("error"))) {
            QJsonObject error { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("error") } };
            if (word.startsWith(QLatin1String("error:")))
                error.insert(QStringLiteral("message"), word.mid(6));
            reply(error);
        } else if (word == QLatin1String("noise")) {
            reply(QByteArrayLiteral("not json at all"));
            reply(QByteArrayLiteral(R"({"id":1})"));
            reply(QByteArrayLiteral(
                R"({"type":"result","text":"no id","runtime":"liteRTLM","modelID":"m","elapsedMilliseconds":1})"));
            reply(result(id + 1000, QStringLiteral("another id"), modelID));
            reply(QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("pong") } });
            reply(QJsonObject { { QStringLiteral("id"), id }, { QStringLiteral("type"), QStringLiteral("mystery") } });
            QJsonObject badRuntime = result(id, QStringLiteral("bad runtime"), modelID);
            badRuntime.insert(QStringLiteral("runtime"), QStringLiteral("LiteRTLM"));
            reply(badRuntime);
            QJsonObject badKind = result(id, QStringLiteral("bad kind"), modelID);
            badKind.insert(QStringLiteral("elapsedMilliseconds"), QStringLiteral("1"));
            reply(badKind);
            reply(result(id, QStringLiteral("echo: noise"), modelID));
        } else if (word == QLatin1String("long-line")) {
            const QByteArray piece(1 << 20, 'x');
            for (int written = 0; written < 64; ++written) {
                if (::write(1, piece.constData(), size_t(piece.size())) != piece.size())
                    return 1;
            }
            reply(QByteArray());
            reply(result(id, QStringLiteral("echo: long-line"), modelID));
        } else if (word.startsWith(QLatin1String("wait-file:"))) {
            const QString path = word.mid(10);
            while (!QFile::exists(path))
                ::usleep(10000);
            reply(result(id, QStringLiteral("echo: waited"), modelID));
        }
    }
    if (ignoreShutdown)
        stayAlive();
    return 0;
}
