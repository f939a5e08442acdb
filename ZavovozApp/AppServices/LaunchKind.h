#pragma once
// What kind of launch the process arguments ask for: a self-check launch (one of the six
// self-check arguments) or, more broadly, an automated launch (a self-check, the cloud sharing
// diagnostics or any verification argument), in which analytics stays off and the updater
// does not start. Pure functions, any thread.

#include <QStringList>

namespace zavovoz {

class LaunchKind {
public:
    static bool isSelfCheckLaunch(const QStringList& arguments);
    static bool isAutomatedLaunch(const QStringList& arguments);
};

} // namespace zavovoz
