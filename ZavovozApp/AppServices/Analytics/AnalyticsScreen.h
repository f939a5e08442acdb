#pragma once
// The screens, error areas and severities that analytics reports, with the names sent for
// them. Values; any thread.

#include <QString>

namespace zavovoz {

enum class AnalyticsScreen {
    onboarding,
    startScreen,
    workspaceTables,
    workspaceAutomations,
    gridView,
    kanbanView,
    galleryView,
    calendarView,
    settings,
    localAISetup,
    zadClarify,
    zadReview,
};

enum class AnalyticsErrorArea { appRuntime, auth, automation, cloud, localAI, projectStorage, zad };

enum class AnalyticsErrorSeverity { warning, error, fatal };

// "Grid View", "Start Screen", ...
QString analyticsDisplayName(AnalyticsScreen screen);
// "app_runtime", "local_ai", ...
QString analyticsWireValue(AnalyticsErrorArea area);
// "warning", "error", "fatal".
QString analyticsWireValue(AnalyticsErrorSeverity severity);

} // namespace zavovoz
