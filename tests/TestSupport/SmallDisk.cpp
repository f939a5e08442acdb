#include "TestSupport/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <sys/mount.h>

namespace zavovoz::testing {

namespace {

QString fillerPath(const QString& disk) { return disk + QStringLiteral("/filler"); }

} // namespace

SmallDisk::SmallDisk(const QString& path, const QByteArray& size)
    : m_path(path)
{
    QDir().mkpath(path);
    m_mounted
        = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, (QByteArray("size=") + size).constData())
        == 0;
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
}

bool SmallDisk::fill(qint64 spare)
{
    QFile filler(fillerPath(m_path));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) { }
    filler.close();
    return spare == 0 || QFile::resize(filler.fileName(), std::max<qint64>(0, QFileInfo(filler).size() - spare));
}

void SmallDisk::free() { QFile::remove(fillerPath(m_path)); }

} // namespace zavovoz::testing
