#pragma once
// A folder made read-only where it stands: a small file system is mounted over it holding
// copies of its files, then made read-only, which holds for root as well (folder permissions
// do not). Unmounted on destruction. Where no file system can be mounted, nothing changes and
// isReadOnly() is false.

#include <QByteArray>
#include <QString>

namespace zavovoz::testing {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool isReadOnly() const { return m_readOnly; }

private:
    QByteArray m_path;
    bool m_mounted = false;
    bool m_readOnly = false;
};

} // namespace zavovoz::testing
