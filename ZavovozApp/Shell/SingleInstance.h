#pragma once
// One running application per user: the first launch listens on a local socket in a folder
// only the user can enter; a later launch hands its file and link arguments (made absolute in
// its own folder) to it and ends, but only to a listener that runs as the same user.
// Owned by main(); main thread only.

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QLocalServer;

namespace zavovoz {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `serverName` empty: defaultServerName(); when that has no place, there is no hand-over
    // in either direction.
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "zavovoz-instance" in the runtime folder (XDG_RUNTIME_DIR) when that is the user's own
    // and closed to everyone else, else in the folder "zavovoz-<uid>" of the temporary folder,
    // made 0700 when missing; none when neither folder is private.
    static std::optional<QString> defaultServerName();
    static std::optional<QString> serverNameIn(const QString& runtimeFolder, const QString& temporaryFolder);
    // A real folder (no symbolic link) owned by this user that nobody else may enter.
    static bool isPrivateFolder(const QString& path);
    // True when a running instance of this user took the arguments; false when there is none,
    // or when the listener at the name runs as someone else (it is told nothing).
    bool forwardToRunningInstance(const QStringList& arguments) const;
    // Starts listening, taking over a socket left by an instance that is gone.
    bool listen();
    // The documents of `arguments` as the running instance should read them: files made
    // absolute against the current folder, links kept.
    static QStringList absoluteDocumentArguments(const QStringList& arguments);

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    void readConnection();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace zavovoz
