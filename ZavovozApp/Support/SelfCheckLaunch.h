#pragma once
// Whether the process was launched as one of the self-checks that run on the mocks: those
// launches never reach a real model, web page, app service or notification centre.

#include <QStringList>

namespace zavovoz {

bool isMockedSelfCheckLaunch(const QStringList& arguments);
// The same for this process's arguments.
bool isMockedSelfCheckLaunch();

} // namespace zavovoz
