#include "ModelServerBackend.h"

#include "ServerIdentity.h"

#include "Support/BoundedHTTPExchange.h"
#include "Support/TextServices.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zavovoz::worker {

namespace {

constexpr auto couldNotStart = "Local AI could not start.";
constexpr auto tooLongToStart = "Local AI took too long to start.";
constexpr auto unreadableResult = "Local AI returned a result the app could not read.";
constexpr int readinessAttempts = 300;
constexpr int readinessTimeoutMilliseconds = 250;
constexpr int readinessPauseMilliseconds = 100;
constexpr int chatTimeoutMilliseconds = 120000;
// A readiness answer is a status and a few words.
constexpr qint64 readinessAnswerBytes = 64 * 1024;

// The operating system picks a free port of 127.0.0.1; the socket is closed before the
// server starts, and the server binds the port itself.
std::optional<quint16> pickFreePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return std::nullopt;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::optional<quint16> port;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

QUrl serverURL(quint16 port, const QString& path)
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

std::optional<int> httpStatus(const BoundedHTTPAnswer& answer)
{
    if (answer.end != BoundedHTTPAnswer::End::answered)
        return std::nullopt;
    return answer.status;
}

} // namespace

WorkerRuntimeError::WorkerRuntimeError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
{
}

QString WorkerRuntimeError::errorDescription() const
{
    switch (m_kind) {
    case Kind::runtimeUnavailable:
        return m_message;
    case Kind::runtimeFailed:
        return m_message.isEmpty() ? QString::fromLatin1(messages::couldNotFinish) : m_message;
    case Kind::invalidRequest:
        return QString::fromLatin1(messages::unreadableRequest);
    case Kind::modelNotInstalled:
        return QStringLiteral("Local AI model is not installed.");
    }
    return {};
}

ModelServerBackend::ModelServerBackend(const WorkerConfiguration& configuration, QObject* parent, Clock clock)
    : QObject(parent)
    , m_configuration(configuration)
    , m_pause(new QTimer(this))
    , m_clock(clock ? std::move(clock) : Clock([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }))
{
    m_pause->setSingleShot(true);
    m_pause->setInterval(readinessPauseMilliseconds);
    connect(m_pause, &QTimer::timeout, this, [this] {
        if (m_attempt == readinessAttempts - 1) {
            forgetServer(true);
            fail(QString::fromLatin1(tooLongToStart));
            return;
        }
        ++m_attempt;
        attemptReadiness();
    });
}

ModelServerBackend::~ModelServerBackend() = default;

void ModelServerBackend::complete(const WorkerCommand& command, Completion done)
{
    m_done = std::move(done);
    m_command = command;
    m_cancelled = false;
    if (!command.id || !command.systemPrompt || !command.userPrompt) {
        fail(WorkerRuntimeError(WorkerRuntimeError::Kind::invalidRequest).errorDescription());
        return;
    }
    if (!QFileInfo::exists(m_configuration.modelPath)) {
        fail(WorkerRuntimeError(WorkerRuntimeError::Kind::modelNotInstalled).errorDescription());
        return;
    }
    m_started.start();
    startServerIfNeeded();
}

void ModelServerBackend::startServerIfNeeded()
{
    if (serverRunning() && m_serverPort) {
        sendChatCompletion();
        return;
    }
    try {
        prepareLaunch();
    } catch (const SystemError& error) {
        fail(error.description);
        return;
    }
    const std::optional<quint16> port = pickFreePort();
    if (!port) {
        fail(QString::fromLatin1(couldNotStart));
        return;
    }
    auto* process = new QProcess(this);
    try {
        configureServerProcess(*process, *port);
    } catch (const WorkerRuntimeError& error) {
        delete process;
        fail(error.errorDescription());
        return;
    }
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The server dies with the worker however the worker ends, so none is left holding a
    // model in memory. The parent is the forking thread: the main thread, which lives as
    // long as the process.
    const pid_t worker = ::getpid();
    process->setChildProcessModifier([worker] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != worker)
            ::_exit(127);
    });
    process->start();
    if (!process->waitForStarted(-1)) {
        const QString description = process->errorString();
        if (process->state() != QProcess::NotRunning)
            process->kill();
        process->waitForFinished(-1);
        delete process;
        forgetServer(false);
        fail(description);
        return;
    }
    if (m_serverProcess && m_serverProcess->state() == QProcess::NotRunning)
        delete m_serverProcess;
    m_serverProcess = process;
    m_serverPort = port;
    m_stage = Stage::startingServer;
    m_attempt = 0;
    attemptReadiness();
}

void ModelServerBackend::attemptReadiness()
{
    if (m_stage != Stage::startingServer)
        return;
    if (m_cancelled) {
        forgetServer(true);
        finish({ .result = std::nullopt, .cancelled = true, .failureDescription = {} });
        return;
    }
    if (!serverRunning()) {
        forgetServer(true);
        fail(QString::fromLatin1(couldNotStart));
        return;
    }
    // On a connection of its own (the exchange's way), so that the chat never goes out on a
    // connection the server may be closing. The system's clock times it, whatever the chat's.
    BoundedHTTPRequest request;
    request.url = serverURL(*m_serverPort, readinessPath());
    BoundedHTTPLimits limits;
    limits.answerBytes = readinessAnswerBytes;
    limits.totalMilliseconds = readinessTimeoutMilliseconds;
    limits.silenceMilliseconds = readinessTimeoutMilliseconds;
    auto* exchange = new BoundedHTTPExchange(std::move(request), std::move(limits), this);
    m_pending = exchange;
    exchange->start([this, exchange](const BoundedHTTPAnswer& answer) { readinessAnswered(exchange, answer); });
}

void ModelServerBackend::readinessAnswered(BoundedHTTPExchange* exchange, const BoundedHTTPAnswer& answer)
{
    exchange->deleteLater();
    if (m_pending != exchange)
        return;
    m_pending = nullptr;
    const std::optional<int> status = httpStatus(answer);
    // Only an answer that comes while the launched server still runs, from a socket that
    // server holds, is its answer: whatever else answers on its port is another program.
    if (status && isReady(*status) && serverRunning()
        && portListenersBelongTo(m_serverProcess->processId(), *m_serverPort)) {
        m_stage = Stage::chatting;
        sendChatCompletion();
        return;
    }
    m_pause->start();
}

void ModelServerBackend::sendChatCompletion()
{
    m_stage = Stage::chatting;
    if (!m_serverPort) {
        fail(QString::fromLatin1(couldNotStart));
        return;
    }
    ChatInput input;
    input.systemPrompt = *m_command.systemPrompt;
    input.userPrompt = *m_command.userPrompt;
    input.temperature = m_command.temperature.value_or(0.0);
    input.maxOutputTokens = m_command.maxOutputTokens.value_or(512);
    input.stop = m_command.stop.value_or(QStringList());
    const QByteArray body = QJsonDocument(chatBody(input)).toJson(QJsonDocument::Compact);
    BoundedHTTPRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = serverURL(*m_serverPort, chatPath());
    request.headers = { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") } };
    request.body = body;
    // Sent once, with no retry: a model asked again would generate again. The answer is read
    // as it comes; a server that keeps sending is cut off at the deadline or at the size
    // limit, whichever comes first, and one silent for the time-out is given up.
    BoundedHTTPLimits limits;
    limits.answerBytes = maximumAnswerBytes;
    limits.totalMilliseconds = chatDeadlineMilliseconds;
    limits.silenceMilliseconds = chatTimeoutMilliseconds;
    limits.clock = m_clock;
    auto* exchange = new BoundedHTTPExchange(std::move(request), std::move(limits), this);
    m_pending = exchange;
    exchange->start([this, exchange](const BoundedHTTPAnswer& answer) { chatAnswered(exchange, answer); });
}

void ModelServerBackend::chatAnswered(BoundedHTTPExchange* exchange, const BoundedHTTPAnswer& reply)
{
    exchange->deleteLater();
    if (m_pending != exchange)
        return;
    m_pending = nullptr;
    if (reply.end == BoundedHTTPAnswer::End::tooLarge) {
        fail(QString::fromLatin1(unreadableResult));
        return;
    }
    const std::optional<int> status = httpStatus(reply);
    const QByteArray& body = reply.body;
    // No HTTP answer: refused, lost, silent, past the deadline, or ended because the completion
    // was cancelled.
    if (!status) {
        fail(QString::fromLatin1(messages::couldNotFinish));
        return;
    }
    if (*status < 200 || *status > 299) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder(body);
        if (decoder.hasError())
            text.clear();
        fail(cleanHTTPError(text, *status));
        return;
    }
    QString answer;
    try {
        answer = parseAnswer(body);
    } catch (const WorkerRuntimeError& error) {
        fail(error.errorDescription());
        return;
    }
    WorkerMessage message;
    message.id = m_command.id;
    message.type = QStringLiteral("result");
    message.text = answer;
    message.runtime = runtime();
    message.modelID = m_configuration.publicModelID;
    message.elapsedMilliseconds = m_started.elapsed();
    finish({ .result = message, .cancelled = false, .failureDescription = {} });
}

QString ModelServerBackend::parseAnswer(const QByteArray& body) const
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw WorkerRuntimeError(WorkerRuntimeError::Kind::runtimeFailed);
    const WorkerRuntimeError unreadable(WorkerRuntimeError::Kind::runtimeFailed, QString::fromLatin1(unreadableResult));
    if (!document.isObject())
        throw unreadable;
    QJsonValue value = document.object();
    for (const QString& step : answerPath()) {
        if (step == QLatin1String("[0]")) {
            if (!value.isArray() || value.toArray().isEmpty())
                throw unreadable;
            value = value.toArray().first();
        } else {
            if (!value.isObject() || !value.toObject().contains(step))
                throw unreadable;
            value = value.toObject().value(step);
        }
    }
    if (!value.isString())
        throw unreadable;
    return TextServices::trimmed(value.toString());
}

QString ModelServerBackend::cleanHTTPError(const QString& body, int status)
{
    // A 500 reads as a start that failed: a LiteRT-LM server counts as ready on any answer,
    // before its model may have loaded.
    if (status == 500)
        return QString::fromLatin1(couldNotStart);
    if (body.contains(QLatin1String("Model")) && body.contains(QLatin1String("not found")))
        return QStringLiteral("Local AI model is not installed.");
    const QString trimmed = TextServices::trimmed(body);
    if (!trimmed.isEmpty())
        return trimmed;
    return QStringLiteral("Local AI could not finish. (%1)").arg(status);
}

void ModelServerBackend::cancelTask()
{
    if (!m_done)
        return;
    m_cancelled = true;
    if (m_stage == Stage::startingServer) {
        // The pending readiness request and the pause end at once; the completion ends as
        // cancelled.
        if (BoundedHTTPExchange* exchange = m_pending) {
            m_pending = nullptr;
            exchange->deleteLater();
        }
        m_pause->stop();
        QMetaObject::invokeMethod(this, &ModelServerBackend::attemptReadiness, Qt::QueuedConnection);
    } else if (m_stage == Stage::chatting) {
        if (BoundedHTTPExchange* exchange = m_pending)
            exchange->cancel();
    }
}

void ModelServerBackend::cancelCurrentRequest() { forgetServer(true); }

void ModelServerBackend::shutdown() { forgetServer(true); }

bool ModelServerBackend::serverRunning() const
{
    // Asks the system now rather than trusting an exit notice still on its way.
    return m_serverProcess && m_serverProcess->state() != QProcess::NotRunning && !m_serverProcess->waitForFinished(0);
}

void ModelServerBackend::forgetServer(bool terminate)
{
    QProcess* process = m_serverProcess;
    m_serverProcess = nullptr;
    m_serverPort.reset();
    if (!process)
        return;
    if (process->state() == QProcess::NotRunning) {
        delete process;
        return;
    }
    // Asked to end and not waited for; the handle goes once the server has exited.
    if (terminate)
        process->terminate();
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

void ModelServerBackend::fail(const QString& description)
{
    finish({ .result = std::nullopt, .cancelled = false, .failureDescription = description });
}

void ModelServerBackend::finish(CompletionOutcome outcome)
{
    m_stage = Stage::idle;
    m_pause->stop();
    Completion done = std::exchange(m_done, nullptr);
    if (!done)
        return;
    // Delivered on a later turn, so that the caller has always finished starting the
    // completion before it hears of its end.
    QMetaObject::invokeMethod(
        this, [done = std::move(done), outcome = std::move(outcome)] { done(outcome); }, Qt::QueuedConnection);
}

} // namespace zavovoz::worker
