#pragma once
// Where local AI finds its files on this machine: the application data folder (the
// application names it; by default ZAVOVOZ_APP_DATA_DIR or "Zavovoz" in the XDG data folder,
// never created here), the resources folder ("share/zavovoz" beside the program's folder),
// the helpers folder (the program's own folder), and the developer switches. Any thread.

#include <QString>

#include <functional>
#include <optional>

namespace zavovoz::LocalAIPlatform {

QString dataFolder();
// The application passes its data folder; none goes back to the default.
void setDataFolderProvider(std::function<QString()> provider);

std::optional<QString> resourcesFolder();
// Replaces the resources folder for this process (tests); none goes back to the default.
void setResourcesFolderOverride(const std::optional<QString>& folder);

// The folder of the running program, where the worker and other helpers sit.
QString helpersFolder();

// A switch is on only when the variable exists and is exactly "1".
bool switchIsOn(const char* variable);
// A regular file (after links) that the current user may execute.
bool isExecutableFile(const QString& path);

// The public host of model files, ending in "/": the setting "Zavovoz.localAI.modelHubBaseURL"
// when it holds one, else the built-in host.
QString modelHubBaseURL();

// The user's settings as the application keeps them.
QString settingsOrganization();

} // namespace zavovoz::LocalAIPlatform
