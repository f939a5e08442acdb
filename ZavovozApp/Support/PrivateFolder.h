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
    // Creates the folder and every missing folder above it, each new one 0700; folders that
    // exist are kept as they are. True when the path then names a folder.
    static bool createPath(const QString& path);
    // True when the path itself (not what a symbolic link there points at) is a folder that
    // belongs to the current user.
    static bool isOwnFolder(const QString& path);
    // Creates an empty file only the current user can read and write, when nothing (a file,
    // a folder, a symbolic link) holds the name yet. False when it made none.
    static bool createFileIfMissing(const QString& path);
};

} // namespace zavovoz
