#pragma once
// A folder under the system temporary folder, removed with everything in it on destruction.

#include <QString>
#include <QTemporaryDir>

namespace zavovoz::testing {

class TemporaryFolder {
public:
    TemporaryFolder();
    // Absolute path of the folder itself.
    QString path() const;
    // Absolute path of a file or folder inside it (not created).
    QString filePath(const QString& relative) const;
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

} // namespace zavovoz::testing
