#pragma once
// Folders that only the current user can enter. The folder is made by one mkdir with mode
// 0700, which fails when anything (a folder, a file, a symbolic link) already holds the name,
// so a name planted in a shared folder is never followed. Stateless; any thread.

#include <QString>

namespace zavovoz {

class PrivateFolder {
public:
    // Creates the folder itself (its parent must exist). False when the name is taken or
    // the folder cannot be made.
    static bool create(const QString& path);
};

} // namespace zavovoz
