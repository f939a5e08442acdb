#pragma once
// A small file system of the test's own (tmpfs) mounted over a folder, which the test can fill
// to the last byte and free again: how a full disk is met for real. Unmounted on destruction.
// Where no file system can be mounted (not root, a sandbox), isMounted() is false.

#include <QByteArray>
#include <QString>

namespace zavovoz::testing {

class SmallDisk {
public:
    // `size` as mount's tmpfs option takes it ("512k", "4m").
    SmallDisk(const QString& path, const QByteArray& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return m_mounted; }
    // Writes a file on it until the disk refuses more, then gives back `spare` bytes of it.
    bool fill(qint64 spare = 0);
    // Removes what fill() wrote.
    void free();

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace zavovoz::testing
