#pragma once
// Removing what the application keeps on this computer when the user deletes all data: the
// data folders (autosaves, cloud cache, models, local AI files, the legacy folder) and what
// lives outside them (recent documents, stored preferences, the legacy session secret).
// Stateless; main thread, while no writer uses these folders.

#include <QString>

namespace zavovoz {

class CloudSignIn;

class AppDataRemoval {
public:
    // Removes "Autosaved Spreadsheets", "Cloud", "Models" and "LocalAI" from the data folder
    // in that order, then the legacy "Brisol" folder beside it unless it is the data folder.
    // Throws AppDataRemovalError at the first item that cannot be removed; the later ones stay.
    static void deleteAllAppData();
    // Removes the legacy session secret (when `signIn` is given), the recent documents, the
    // application's settings and the preference keys. Never fails.
    static void clearStoredPreferences(CloudSignIn* signIn = nullptr);
    // Removes the file or folder at `path` (a link itself, never its target) when something
    // is there. Throws AppDataRemovalError when that fails.
    static void removeItemIfPresent(const QString& path);
};

} // namespace zavovoz
