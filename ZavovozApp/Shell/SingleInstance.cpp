#include "Shell/SingleInstance.h"

#include "Cloud/ZavovozCloudDeepLinks.h"
#include "Shell/VerificationLaunchConfiguration.h"
#include "Support/Logging.h"
#include "Support/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QUrl>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zavovoz {

namespace {

// Generous: the running instance may be busy saving when a launch arrives.
constexpr int connectTimeoutMilliseconds = 3000;
constexpr int transferTimeoutMilliseconds = 5000;
// A message is one JSON array on one line; anything longer is not one of ours.
constexpr qint64 maximumMessageBytes = 1 << 20;
const QString socketName = QStringLiteral("zavovoz-instance");

// Whether the process at the other end of a connected local socket runs as this user.
bool isOwnUser(qintptr descriptor)
{
    struct ucred peer = {};
    socklen_t length = sizeof peer;
    return descriptor >= 0 && ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
        && length == sizeof peer && peer.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(serverName.isEmpty() ? defaultServerName().value_or(QString()) : std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

std::optional<QString> SingleInstance::defaultServerName()
{
    return serverNameIn(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
}

std::optional<QString> SingleInstance::serverNameIn(const QString& runtimeFolder, const QString& temporaryFolder)
{
    // A name in a shared folder can be taken by anyone first, and whoever listens there would
    // be handed the paths of the files a later launch opens.
    if (!runtimeFolder.isEmpty() && isPrivateFolder(runtimeFolder))
        return QDir(runtimeFolder).filePath(socketName);
    const QString own = QDir(temporaryFolder).filePath(QStringLiteral("zavovoz-%1").arg(::geteuid()));
    struct stat status = {};
    if (::lstat(QFile::encodeName(own).constData(), &status) != 0 && errno == ENOENT)
        PrivateFolder::create(own);
    if (isPrivateFolder(own))
        return QDir(own).filePath(socketName);
    Logging::warning("Shell", QStringLiteral("no private folder for the instance socket: ") + own);
    return std::nullopt;
}

bool SingleInstance::isPrivateFolder(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

QStringList SingleInstance::absoluteDocumentArguments(const QStringList& arguments)
{
    QStringList documents;
    for (const QString& argument : VerificationLaunchConfiguration::documentArguments(arguments)) {
        const QUrl url(argument);
        if (cloud::isZavovozURL(url) || url.isLocalFile())
            documents.append(argument);
        else
            documents.append(QDir::current().absoluteFilePath(argument));
    }
    return documents;
}

bool SingleInstance::forwardToRunningInstance(const QStringList& arguments) const
{
    if (m_serverName.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(connectTimeoutMilliseconds))
        return false;
    if (!isOwnUser(socket.socketDescriptor())) {
        Logging::warning(
            "Shell", QStringLiteral("the instance socket is held by another user; this launch starts on its own"));
        socket.abort();
        return false;
    }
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
    if (m_serverName.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // No instance of this user answered on it (forwardToRunningInstance came first), so
        // the socket file is one left by an instance that ended, or one planted in our folder.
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
