// Every automation a built-in template seeds passes the automation check as soon as the
// project exists, so none opens showing a setup problem.

#include "Automation/AutomationEngine.h"
#include "Templates/BuiltInProjectTemplates.h"
#include "Templates/ProjectTrackerTemplate.h"
#include "Templates/SalesCRMTemplate.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

TEST(TemplateAutomationReadiness, EverySeededAutomationIsReady)
{
    QList<std::pair<QString, TemplateModel>> models {
        { QStringLiteral("sales-crm"), SalesCRMTemplate::makeTemplateModel() },
        { QStringLiteral("project-tracker"), ProjectTrackerTemplate::makeTemplateModel() },
    };
    for (const SeededProjectTemplate seeded : allSeededProjectTemplates())
        models.append({ rawValue(seeded), BuiltInProjectTemplates::makeSeededTemplateModel(seeded) });
    // The templates hold no app steps, so no connection is needed.
    const AutomationEngine::AppConnectionPredicate noConnection = [](const AutomationAction&) { return false; };
    qsizetype checked = 0;
    for (const auto& [name, model] : models) {
        for (const Automation& automation : model.workbook.automations()) {
            SCOPED_TRACE((name + QStringLiteral(": ") + automation.name).toStdString());
            EXPECT_EQ(AutomationEngine::validate(automation, model.workbook, noConnection).message, u"Ready");
            for (const AutomationAction& step : automation.resolvedActions())
                EXPECT_EQ(
                    AutomationEngine::validateAction(step, automation, model.workbook, noConnection).message, u"Ready");
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
