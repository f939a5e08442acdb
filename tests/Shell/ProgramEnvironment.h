#pragma once
// The environment every run of the real program gets in the tests: the offscreen platform,
// data, settings and runtime folders inside `home`, and no analytics token or update feed
// from the machine, so a run reaches no outside service unless its test adds one.

#include "TestSupport/TemporaryFolder.h"

#include <QProcessEnvironment>

namespace zavovoz::testing {

inline QProcessEnvironment programEnvironment(const TemporaryFolder& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.remove(QStringLiteral("ZAVOVOZ_APP_DATA_DIR"));
    environment.remove(QStringLiteral("ZAVOVOZ_POSTHOG_PROJECT_TOKEN"));
    environment.remove(QStringLiteral("ZAVOVOZ_UPDATE_FEED_URL"));
    return environment;
}

} // namespace zavovoz::testing
