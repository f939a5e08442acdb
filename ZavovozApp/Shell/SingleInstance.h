#pragma once
// One running application per user: the first launch listens on a local socket named for the
// user; a later launch hands its file and link arguments (made absolute in its own folder)
// to it and ends. Owned by main(); main thread only.

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;

namespace zavovoz {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `serverName` empty: the user's own name (XDG_RUNTIME_DIR, else the user id).
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultServerName();
    // True when a running instance took the arguments; false when there is none.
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
