#pragma once
// The application data folder: "Zavovoz" in the user's XDG data folder, made private (0700)
// when it is new. A legacy "Brisol" folder beside it is moved into its place while the new
// folder does not exist yet. The folder is created on every call and never cached.
// ZAVOVOZ_APP_DATA_DIR, or setOverridePath(), names the folder itself instead (tests and
// verification). Throws AppDataDirectoryError when the folder cannot be had: there is no
// fallback to a shared folder, and a folder that is a symbolic link or belongs to another
// user is refused, never followed. Any thread.

#include <QString>
#include <optional>

namespace zavovoz {

class AppDataDirectory {
public:
    static QString url();
    // Steps of url() for a given base folder: the move of `Brisol`, then the creation.
    static QString url(const QString& baseFolder);
    static void moveLegacyFolderIfNeeded(const QString& legacyPath, const QString& newPath);
    // A data folder at a path of the caller's (the override, the verification root): made
    // with its missing parents, each new one 0700, or checked when it is there. Returns the
    // clean absolute path; throws AppDataDirectoryError when it is a symbolic link, belongs
    // to another user or cannot be made.
    static QString privateFolder(const QString& path);

    // Replaces the location for this process; none goes back to the environment and XDG.
    static void setOverridePath(const std::optional<QString>& path);
};

} // namespace zavovoz
