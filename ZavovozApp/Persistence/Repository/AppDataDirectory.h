#pragma once
// The application data folder: "Zavovoz" in the user's XDG data folder, made private (0700)
// when it is new. A legacy "Brisol" folder beside it is moved into its place while the new
// folder does not exist yet. The folder is created on every call and never cached.
// ZAVOVOZ_APP_DATA_DIR, or setOverridePath(), names the folder itself instead (tests and
// verification). Throws AppDataDirectoryError when the folder cannot be had: there is no
// fallback to a shared folder. Any thread.

#include <QString>
#include <optional>

namespace zavovoz {

class AppDataDirectory {
public:
    static QString url();
    // Steps of url() for a given base folder: the move of `Brisol`, then the creation.
    static QString url(const QString& baseFolder);
    static void moveLegacyFolderIfNeeded(const QString& legacyPath, const QString& newPath);

    // Replaces the location for this process; none goes back to the environment and XDG.
    static void setOverridePath(const std::optional<QString>& path);
};

} // namespace zavovoz
