#include "TestSupport/TemporaryFolder.h"

#include <QDir>

namespace zavovoz::testing {

TemporaryFolder::TemporaryFolder()
    : m_dir(QDir::tempPath() + QStringLiteral("/zavovoz-test-XXXXXX"))
{
}

QString TemporaryFolder::path() const { return m_dir.path(); }

QString TemporaryFolder::filePath(const QString& relative) const { return m_dir.filePath(relative); }

} // namespace zavovoz::testing
