#include "ServerIdentity.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>

#include <unistd.h>

namespace zavovoz::worker {

namespace {

// Inodes of the listening sockets whose local address takes connections to 127.0.0.1
// at `port`; false when the table cannot be read.
bool listeningInodes(const QString& table, const QList<QByteArray>& addresses, quint16 port, QSet<QByteArray>& inodes)
{
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray portText = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        if (fields.size() < 10 || fields[3] != "0A")
            continue;
        const qsizetype colon = fields[1].indexOf(':');
        if (colon < 0 || fields[1].mid(colon + 1) != portText)
            continue;
        if (addresses.contains(fields[1].left(colon)))
            inodes.insert(fields[9]);
    }
    return true;
}

// The process and all its descendants, from the parent of every process.
QSet<qint64> processTree(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The fields after the parenthesised name: state, then the parent's pid.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].append(pid);
    }
    QSet<qint64> tree { root };
    QList<qint64> pending { root };
    while (!pending.isEmpty()) {
        for (const qint64 child : children.value(pending.takeLast())) {
            if (!tree.contains(child)) {
                tree.insert(child);
                pending.append(child);
            }
        }
    }
    return tree;
}

QSet<QByteArray> socketInodesOf(const QSet<qint64>& processes)
{
    QSet<QByteArray> inodes;
    for (const qint64 pid : processes) {
        const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& descriptor : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
            char target[64];
            const QByteArray path = QFile::encodeName(folder + u'/' + descriptor);
            const ssize_t length = ::readlink(path.constData(), target, sizeof target);
            if (length <= 0)
                continue;
            const QByteArray name(target, length);
            if (name.startsWith("socket:[") && name.endsWith(']'))
                inodes.insert(name.mid(8, name.size() - 9));
        }
    }
    return inodes;
}

} // namespace

bool portListenersBelongTo(qint64 pid, quint16 port)
{
    QSet<QByteArray> listeners;
    // 127.0.0.1 and any address, in the kernel's byte order; for IPv6 the any address and
    // the IPv4-mapped loopback.
    const bool readable = listeningInodes(QStringLiteral("/proc/net/tcp"), { "0100007F", "00000000" }, port, listeners);
    listeningInodes(QStringLiteral("/proc/net/tcp6"),
        { "00000000000000000000000000000000", "0000000000000000FFFF00000100007F" }, port, listeners);
    if (!readable)
        return true;
    if (listeners.isEmpty())
        return false;
    const QSet<QByteArray> owned = socketInodesOf(processTree(pid));
    for (const QByteArray& inode : listeners) {
        if (!owned.contains(inode))
            return false;
    }
    return true;
}

} // namespace zavovoz::worker
