// A stand-in for the local model servers the worker runs, started by the worker exactly as
// it starts a real one. It listens on 127.0.0.1 at the port after "--port", answers the
// readiness routes ("/" with 404, "/health" with 200) and the two chat routes, and writes
// what it saw as JSON lines to the file named by FAKE_MODEL_SERVER_LOG (its standard output
// goes nowhere).
//
// Whole-run behaviour comes from the environment:
//   FAKE_MODEL_SERVER_EXIT_AT_START=1   exit before listening
//   FAKE_MODEL_SERVER_NO_LISTEN=1       stay alive without listening
//   FAKE_MODEL_SERVER_HEALTH_FAILURES=n answer "/health" with 503 n times first (-1: always)
//   FAKE_MODEL_SERVER_IMPOSTOR=1        hand the port to another process and exit once the
//                                       worker has asked that one, which answers every
//                                       request as soon as the launched server has gone;
//                                       when that one cannot listen on the port, it logs
//                                       "impostorCouldNotListen" and the launched one exits
//   FAKE_MODEL_SERVER_IMPOSTOR=stay     the same, but the launched server stays alive
//                                       (without listening) and the other answers at once
//   FAKE_MODEL_SERVER_KEEP_ALIVE=1      keep each connection open after an answer (unless the
//                                       request asked to close it) and drop it without an answer
//                                       when a second request comes on it (as a server closing
//                                       an idle kept-alive connection)
// One chat's behaviour comes from its user prompt, when it begins with "fake:": the rest of
// the first line is "hold" (never answer), "close" (drop the connection), "exit-after"
// (answer, then exit), "bad-utf8" (404 with a body that is not UTF-8), "endless" (status 200
// and a body of 1 GiB, made as the connection takes it and never held whole), "endless-chunked"
// (the same in chunked transfer encoding, with no length), "frame:<name>" (a framing of
// TestSupport/PeerFramings.h), "trickle"
// (status 200 with no length and a byte every 50 ms, never ending), "raw" (status 200) or a status code;
// the lines after it are the body.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "TestSupport/PeerFramings.h"

#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using zavovoz::testing::PeerFraming;
using zavovoz::testing::peerFramingNamed;
using zavovoz::testing::sendPeerFraming;

void logEvent(QJsonObject event)
{
    const QString path = qEnvironmentVariable("FAKE_MODEL_SERVER_LOG");
    if (path.isEmpty())
        return;
    event.insert(QStringLiteral("pid"), static_cast<qint64>(::getpid()));
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Unbuffered))
        return;
    file.write(QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n');
}

bool isImpostor() { return qEnvironmentVariable("FAKE_MODEL_SERVER_ROLE") == QLatin1String("impostor"); }

bool keepsConnectionsAlive() { return qEnvironmentVariableIntValue("FAKE_MODEL_SERVER_KEEP_ALIVE") == 1; }

// Until the process that handed over the port has exited (a zombie counts as exited).
void waitForLaunchedServerToEnd()
{
    const QString stat = QStringLiteral("/proc/%1/stat").arg(qEnvironmentVariable("FAKE_MODEL_SERVER_LAUNCHED_PID"));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QFile file(stat);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray text = file.readAll();
        if (text.mid(text.lastIndexOf(')') + 2, 1) == "Z")
            return;
        QThread::msleep(5);
    }
}

class FakeServer : public QObject {
public:
    FakeServer(quint16 port)
        : m_port(port)
        , m_healthFailures(qEnvironmentVariableIntValue("FAKE_MODEL_SERVER_HEALTH_FAILURES"))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, m_port); }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        qsizetype length = 0;
        QByteArray contentType;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length")
                length = value.toLongLong();
            else if (name == "content-type")
                contentType = value;
            else if (name == "connection" && value.toLower() == "close")
                socket->setProperty("closeAfterAnswer", true);
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);
        const int onConnection = socket->property("requests").toInt() + 1;
        socket->setProperty("requests", onConnection);
        if (!keepsConnectionsAlive())
            socket->disconnect(this);
        const QString method = QString::fromLatin1(requestLine.value(0));
        const QString path = QString::fromLatin1(requestLine.value(1));
        logEvent({ { QStringLiteral("event"), QStringLiteral("request") }, { QStringLiteral("method"), method },
            { QStringLiteral("path"), path }, { QStringLiteral("contentType"), QString::fromLatin1(contentType) },
            { QStringLiteral("body"), QString::fromUtf8(body) }, { QStringLiteral("port"), m_port } });
        if (onConnection > 1) {
            socket->abort();
            return;
        }
        if (isImpostor()) {
            // The answer comes once the launched server has gone, unless it stays.
            if (qEnvironmentVariable("FAKE_MODEL_SERVER_IMPOSTOR") != QLatin1String("stay"))
                waitForLaunchedServerToEnd();
            QTimer::singleShot(0, socket, [socket, path] {
                answer(socket, 200,
                    path == QLatin1String("/v1/chat/completions")
                        ? R"({"choices":[{"message":{"content":"impostor"}}]})"
                        : R"({"output":[{"content":[{"text":"impostor"}]}]})");
            });
            return;
        }
        if (method == QLatin1String("GET") && path == QLatin1String("/health")) {
            if (m_healthFailures != 0) {
                if (m_healthFailures > 0)
                    --m_healthFailures;
                answer(socket, 503, {});
            } else {
                answer(socket, 200, R"({"status":"ok"})");
            }
            return;
        }
        if (method == QLatin1String("POST")
            && (path == QLatin1String("/v1/responses") || path == QLatin1String("/v1/chat/completions"))) {
            chat(socket, path == QLatin1String("/v1/responses"), body);
            return;
        }
        answer(socket, 404, R"({"error":"no such route"})");
    }

    void chat(QTcpSocket* socket, bool responsesRoute, const QByteArray& body)
    {
        const QJsonObject request = QJsonDocument::fromJson(body).object();
        QString prompt;
        if (responsesRoute) {
            const QString input = request.value(QStringLiteral("input")).toString();
            prompt = input.mid(input.indexOf(QStringLiteral("\n\n")) + 2);
        } else {
            prompt = request.value(QStringLiteral("messages")).toArray().at(1).toObject().value("content").toString();
        }
        if (!prompt.startsWith(QStringLiteral("fake:"))) {
            const QString text = QStringLiteral("  answer: %1\n").arg(prompt);
            const QJsonObject reply = responsesRoute
                ? QJsonObject { { QStringLiteral("id"), QStringLiteral("resp-1") },
                      { QStringLiteral("output"),
                          QJsonArray { QJsonObject { { QStringLiteral("content"),
                              QJsonArray { QJsonObject { { QStringLiteral("text"), text } } } } } } } }
                : QJsonObject { { QStringLiteral("choices"),
                    QJsonArray { QJsonObject { { QStringLiteral("message"),
                        QJsonObject { { QStringLiteral("role"), QStringLiteral("assistant") },
                            { QStringLiteral("content"), text } } } } } } };
            answer(socket, 200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
            return;
        }
        const QString directive = prompt.mid(5);
        const qsizetype lineEnd = directive.indexOf(u'\n');
        const QString word = directive.left(lineEnd);
        const QByteArray replyBody = lineEnd < 0 ? QByteArray() : directive.mid(lineEnd + 1).toUtf8();
        if (word == QLatin1String("hold")) {
            m_held.append(socket);
        } else if (word == QLatin1String("close")) {
            socket->abort();
        } else if (word == QLatin1String("exit-after")) {
            answer(socket, 200,
                responsesRoute ? R"({"output":[{"content":[{"text":"last"}]}]})"
                               : R"({"choices":[{"message":{"content":"last"}}]})");
            connect(socket, &QTcpSocket::disconnected, qApp, [] { QCoreApplication::exit(0); });
        } else if (word == QLatin1String("endless")) {
            stream(socket, qint64(1) << 30, Framing::length);
        } else if (word == QLatin1String("endless-chunked")) {
            stream(socket, qint64(1) << 30, Framing::chunked);
        } else if (word == QLatin1String("trickle")) {
            trickle(socket);
        } else if (word.startsWith(QLatin1String("frame:"))) {
            frame(socket, word.mid(6));
        } else if (word == QLatin1String("bad-utf8")) {
            answer(socket, 404, "Model not found \xc3(");
        } else if (word == QLatin1String("raw")) {
            answer(socket, 200, replyBody);
        } else {
            answer(socket, word.toInt(), replyBody);
        }
    }

    static void answer(QTcpSocket* socket, int status, const QByteArray& body)
    {
        const bool keepAlive = keepsConnectionsAlive() && !socket->property("closeAfterAnswer").toBool();
        QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + " Fake\r\nContent-Type: application/json\r\n"
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
            + (keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n") + body;
        socket->write(response);
        if (!keepAlive)
            socket->disconnectFromHost();
    }

    // The headers of a long answer, then its body a chunk at a time whenever the socket has
    // taken most of what it was given.
    enum class Framing { length, chunked };

    static void stream(QTcpSocket* socket, qint64 length, Framing framing)
    {
        const bool chunked = framing == Framing::chunked;
        socket->write("HTTP/1.1 200 Fake\r\nContent-Type: application/json\r\n"
            + (chunked ? QByteArray("Transfer-Encoding: chunked") : "Content-Length: " + QByteArray::number(length))
            + "\r\nConnection: close\r\n\r\n");
        auto left = std::make_shared<qint64>(length);
        const QByteArray chunk(1 << 20, 'x');
        const auto more = [socket, left, chunk, chunked] {
            while (*left > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
                const qint64 size = std::min<qint64>(*left, chunk.size());
                if (chunked)
                    socket->write(QByteArray::number(size, 16) + "\r\n");
                socket->write(chunk.constData(), size);
                *left -= size;
                if (chunked)
                    socket->write(*left == 0 ? "\r\n0\r\n\r\n" : "\r\n");
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    // One of the hostile framings of the peer tests, written on a thread of its own from a
    // blocking copy of the connection, until the worker goes away.
    static void frame(QTcpSocket* socket, const QString& name)
    {
        const std::optional<PeerFraming> framing = peerFramingNamed(name.toStdString());
        const int fd = ::dup(int(socket->socketDescriptor()));
        socket->abort();
        if (!framing || fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        std::thread([fd, framing] {
            sendPeerFraming(fd, *framing);
            ::close(fd);
        }).detach();
    }

    static void trickle(QTcpSocket* socket)
    {
        // With no length, which a reader would refuse at once past its limit: the answer ends
        // when the connection does.
        socket->write("HTTP/1.1 200 Fake\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
        auto* timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
        timer->start(50);
    }

    QTcpServer m_server;
    quint16 m_port;
    int m_healthFailures;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QTcpSocket*> m_held;
};

bool portAnswers(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(1000);
}

bool logHas(const QByteArray& text)
{
    QFile file(qEnvironmentVariable("FAKE_MODEL_SERVER_LOG"));
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
}

bool impostorAsked() { return logHas("\"event\":\"request\""); }

// The port the worker found free can be taken by another process before the other one listens.
bool impostorCouldNotListen() { return logHas("\"event\":\"impostorCouldNotListen\""); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    const quint16 port = arguments.value(arguments.indexOf(QStringLiteral("--port")) + 1).toUShort();
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    logEvent({ { QStringLiteral("event"), isImpostor() ? QStringLiteral("impostor") : QStringLiteral("start") },
        { QStringLiteral("argv"), QJsonArray::fromStringList(arguments) },
        { QStringLiteral("home"), environment.value(QStringLiteral("HOME")) },
        { QStringLiteral("pythonDontWriteBytecode"),
            environment.contains(QStringLiteral("PYTHONDONTWRITEBYTECODE"))
                ? QJsonValue(environment.value(QStringLiteral("PYTHONDONTWRITEBYTECODE")))
                : QJsonValue() },
        { QStringLiteral("cwd"), QDir::currentPath() }, { QStringLiteral("port"), port } });

    if (qEnvironmentVariableIntValue("FAKE_MODEL_SERVER_EXIT_AT_START") == 1)
        return 3;
    const QString impostorMode = qEnvironmentVariable("FAKE_MODEL_SERVER_IMPOSTOR");
    if (!impostorMode.isEmpty() && !isImpostor()) {
        QProcessEnvironment impostor = environment;
        impostor.insert(QStringLiteral("FAKE_MODEL_SERVER_ROLE"), QStringLiteral("impostor"));
        impostor.insert(QStringLiteral("FAKE_MODEL_SERVER_LAUNCHED_PID"), QString::number(::getpid()));
        QProcess launcher;
        launcher.setProgram(QCoreApplication::applicationFilePath());
        launcher.setArguments(arguments);
        launcher.setProcessEnvironment(impostor);
        launcher.setStandardOutputFile(QProcess::nullDevice());
        launcher.setStandardErrorFile(QProcess::nullDevice());
        if (!launcher.startDetached())
            return 4;
        // Alive until the worker has asked the other process, gone before that one answers.
        const bool stays = impostorMode == QLatin1String("stay");
        for (int attempt = 0; attempt < 3000 && !portAnswers(port) && (stays || !impostorCouldNotListen()); ++attempt)
            QThread::msleep(10);
        if (stays)
            return application.exec();
        if (impostorCouldNotListen())
            return 6;
        for (int attempt = 0; attempt < 3000 && !impostorAsked(); ++attempt)
            QThread::msleep(10);
        return 0;
    }
    // Never outlives the test that made it by long, whatever happens to that test.
    QTimer::singleShot(isImpostor() ? 120000 : 300000, &application, [] { QCoreApplication::exit(0); });
    if (qEnvironmentVariableIntValue("FAKE_MODEL_SERVER_NO_LISTEN") == 1)
        return application.exec();
    FakeServer server(port);
    if (!server.listen()) {
        if (isImpostor())
            logEvent({ { QStringLiteral("event"), QStringLiteral("impostorCouldNotListen") } });
        return 5;
    }
    return application.exec();
}
