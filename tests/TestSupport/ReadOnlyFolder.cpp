#include "TestSupport/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <sys/mount.h>

namespace zavovoz::testing {

ReadOnlyFolder::ReadOnlyFolder(const QString& path)
    : m_path(QFile::encodeName(path))
{
    QHash<QString, QByteArray> files;
    const QDir folder(path);
    for (const QString& name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return;
        files.insert(name, file.readAll());
    }
    if (::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=16m") != 0)
        return;
    m_mounted = true;
    for (auto held = files.cbegin(); held != files.cend(); ++held) {
        QFile file(folder.filePath(held.key()));
        if (!file.open(QIODevice::WriteOnly) || file.write(held.value()) != held.value().size())
            return;
    }
    m_readOnly = ::mount("tmpfs", m_path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=16m") == 0;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (m_mounted)
        ::umount2(m_path.constData(), MNT_DETACH);
}

} // namespace zavovoz::testing
