#pragma once
// The launch modes that run one self-check instead of the rest of the launch: each reads the
// process arguments (whole arguments, exactly), answers whether it took the launch, writes its
// result as one line (passed on standard output, failed on standard error) and ends the
// application's event loop with status 0 or 1. Two arguments name checks this build does not
// hold and end at once with status 1. Main thread only; the event loop must be running.

#include "Support/ZavovozError.h"

#include <QStringList>

namespace zavovoz {

// The import ended without opening the project it should have saved.
class GoogleSheetsImportSmokeCheckError : public ZavovozError {
public:
    GoogleSheetsImportSmokeCheckError()
        : ZavovozError(QStringLiteral("The import finished without opening a saved project."))
    {
    }
};

class SelfCheckLaunchModes {
public:
    // The modes in their fixed order; true when one took the launch.
    static bool takeLaunch(const QStringList& arguments);

    static bool runRepositorySmokeCheckIfRequested(const QStringList& arguments);
    static bool runBatchBottleneckBenchmarkIfRequested(const QStringList& arguments);
    // The argument after "--google-sheets-import-smoke-test" is the sheet's link; the import
    // goes into a temporary library, never the user's.
    static bool runGoogleSheetsImportSmokeCheckIfRequested(const QStringList& arguments);
    static bool runAutomationAISmokeCheckIfRequested(const QStringList& arguments);
    // One completion of the active local model; the worker is stopped in every outcome.
    static bool runLocalAISmokeCheckIfRequested(const QStringList& arguments);
};

} // namespace zavovoz
