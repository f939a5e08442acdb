#include "Shell/SingleInstance.h"

#include "Shell/VerificationLaunchConfiguration.h"
#include "Shell/ZavovozLinks.h"
#include "Support/Logging.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <unistd.h>

namespace zavovoz {

namespace {

// Generous: the running instance may be busy saving when a launch arrives.
constexpr int connectTimeoutMilliseconds = 3000;
constexpr int transferTimeoutMilliseconds = 5000;
// A message is one JSON array on one line; anything longer is not one of ours.
constexpr qint64 maximumMessageBytes = 1 << 20;

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(serverName.isEmpty() ? defaultServerName() : std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName()
{
    // The runtime folder is the user's own and private; without one the name carries the
    // user id so that two users never meet.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("zavovoz-instance"));
    return QStringLiteral("zavovoz-instance-%1").arg(::getuid());
}

QStringList SingleInstance::absoluteDocumentArguments(const QStringList& arguments)
{
    QStringList documents;
    for (const QString& argument : VerificationLaunchConfiguration::documentArguments(arguments)) {
        const QUrl url(argument);
        if (ZavovozLinks::isZavovozURL(url) || url.isLocalFile())
            documents.append(argument);
        else
            documents.append(QDir::current().absoluteFilePath(argument));
    }
    return documents;
}

bool SingleInstance::forwardToRunningInstance(const QStringList& arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(connectTimeoutMilliseconds))
        return false;
    const QByteArray message
        = QJsonDocument(QJsonArray::fromStringList(absoluteDocumentArguments(arguments))).toJson(QJsonDocument::Compact)
        + '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(transferTimeoutMilliseconds))
        return false;
    // The running instance closes the connection once it has read the message.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(transferTimeoutMilliseconds);
    return true;
}

bool SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // Nobody answered on it (forwardToRunningInstance came first), so the socket file
        // is one left by an instance that ended without removing it.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            Logging::warning(
                "Shell", QStringLiteral("later launches cannot reach this one: ") + m_server->errorString());
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readConnection);
    return true;
}

void SingleInstance::readConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > maximumMessageBytes) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QJsonDocument document = QJsonDocument::fromJson(socket->readLine());
            socket->disconnectFromServer();
            if (!document.isArray())
                return;
            QStringList arguments;
            for (const QJsonValue& value : document.array())
                arguments.append(value.toString());
            emit argumentsReceived(arguments);
        });
    }
}

} // namespace zavovoz
