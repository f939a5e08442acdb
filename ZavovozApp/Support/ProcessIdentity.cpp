#include "Support/ProcessIdentity.h"

#include <QFile>
#include <QStringList>
#include <QSysInfo>

#include <optional>

#include <unistd.h>

namespace zavovoz {

namespace {

struct ProcessStat {
    QByteArray start; // clock ticks after the boot, as the system writes it
    bool zombie = false;
};

// /proc/<pid>/stat: the fields after the command's closing parenthesis, which the command
// itself may contain, start with the state (field 3); the start time is field 22.
std::optional<ProcessStat> readStat(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = file.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    return ProcessStat { fields.at(19), fields.at(0) == "Z" };
}

QString machineID() { return QString::fromLatin1(QSysInfo::machineUniqueId()); }
QString bootID() { return QString::fromLatin1(QSysInfo::bootUniqueId()); }

} // namespace

QString ProcessIdentity::current()
{
    const qint64 pid = ::getpid();
    const std::optional<ProcessStat> stat = readStat(pid);
    return machineID() + u'/' + bootID() + u'/' + QString::number(pid) + u'/'
        + (stat ? QString::fromLatin1(stat->start) : QString());
}

bool ProcessIdentity::hasEnded(const QString& identity)
{
    const QStringList parts = identity.split(u'/');
    if (parts.size() != 4 || parts.at(0).isEmpty() || parts.at(0) != machineID())
        return false;
    if (parts.at(1) != bootID())
        return true;
    bool number = false;
    const qint64 pid = parts.at(2).toLongLong(&number);
    if (!number || pid <= 0 || parts.at(3).isEmpty())
        return false;
    const std::optional<ProcessStat> stat = readStat(pid);
    return !stat || stat->zombie || QString::fromLatin1(stat->start) != parts.at(3);
}

} // namespace zavovoz
