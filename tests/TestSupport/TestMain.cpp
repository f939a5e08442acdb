// Test entry point: the Qt application object exists for the whole run, as in the program.
#include "Support/CredentialStore.h"
#include "Support/InMemoryCredentialStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#ifdef ZAVOVOZ_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef ZAVOVOZ_TEST_WIDGETS
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    // The suite's settings and default data folder are its own, never the user's: what the
    // tests store (recent documents, sidebar orders, onboarding) goes with this folder, and
    // the programs they start inherit it.
    const QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    TestApplication app(argc, argv);
    // Nothing a test starts reads or writes the person's keyring. Stores ask for saved app
    // credentials on the pool as they are made, and the keyring's library reads the environment
    // there, which a test may be changing at the same moment.
    zavovoz::CredentialStore::install(std::make_shared<zavovoz::InMemoryCredentialStore>());
    for (const QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, home.filePath(QStringLiteral("config")));
    const int result = RUN_ALL_TESTS();
    // Work a test left behind ends before the process does, as it does when the program quits,
    // so that the leak checker reports what was lost, not what was still queued.
    QThreadPool::globalInstance()->waitForDone(30000);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
