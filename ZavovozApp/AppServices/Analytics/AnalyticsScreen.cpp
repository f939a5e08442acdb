#include "AppServices/Analytics/AnalyticsScreen.h"

namespace zavovoz {

QString analyticsDisplayName(AnalyticsScreen screen)
{
    switch (screen) {
    case AnalyticsScreen::onboarding:
        return QStringLiteral("Onboarding");
    case AnalyticsScreen::startScreen:
        return QStringLiteral("Start Screen");
    case AnalyticsScreen::workspaceTables:
        return QStringLiteral("Workspace Tables");
    case AnalyticsScreen::workspaceAutomations:
        return QStringLiteral("Workspace Automations");
    case AnalyticsScreen::gridView:
        return QStringLiteral("Grid View");
    case AnalyticsScreen::kanbanView:
        return QStringLiteral("Kanban View");
    case AnalyticsScreen::galleryView:
        return QStringLiteral("Gallery View");
    case AnalyticsScreen::calendarView:
        return QStringLiteral("Calendar View");
    case AnalyticsScreen::settings:
        return QStringLiteral("Settings");
    case AnalyticsScreen::localAISetup:
        return QStringLiteral("Local AI Setup");
    case AnalyticsScreen::zadClarify:
        return QStringLiteral("Zad Clarify");
    case AnalyticsScreen::zadReview:
        return QStringLiteral("Zad Review");
    }
    return {};
}

QString analyticsWireValue(AnalyticsErrorArea area)
{
    switch (area) {
    case AnalyticsErrorArea::appRuntime:
        return QStringLiteral("app_runtime");
    case AnalyticsErrorArea::auth:
        return QStringLiteral("auth");
    case AnalyticsErrorArea::automation:
        return QStringLiteral("automation");
    case AnalyticsErrorArea::cloud:
        return QStringLiteral("cloud");
    case AnalyticsErrorArea::localAI:
        return QStringLiteral("local_ai");
    case AnalyticsErrorArea::projectStorage:
        return QStringLiteral("project_storage");
    case AnalyticsErrorArea::zad:
        return QStringLiteral("zad");
    }
    return {};
}

QString analyticsWireValue(AnalyticsErrorSeverity severity)
{
    switch (severity) {
    case AnalyticsErrorSeverity::warning:
        return QStringLiteral("warning");
    case AnalyticsErrorSeverity::error:
        return QStringLiteral("error");
    case AnalyticsErrorSeverity::fatal:
        return QStringLiteral("fatal");
    }
    return {};
}

} // namespace zavovoz
