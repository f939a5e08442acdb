#pragma once
// The write gates of the process: one per database file, keyed by the file's
// absolute path with "." and ".." removed (symbolic links are not resolved). Writers of a
// file hold its gate around their writes; readers do not take it. Entries are never removed,
// so the returned reference stays valid for the life of the process. Any thread.

#include "Persistence/Connections/ProjectWriteGate.h"

#include <QString>

namespace zavovoz {

class ProjectWriteGateRegistry {
public:
    static ProjectWriteGate& gate(const QString& databaseFilePath);
    // The key under which a file's gate and connection actor are registered.
    static QString standardizedPath(const QString& databaseFilePath);
};

} // namespace zavovoz
