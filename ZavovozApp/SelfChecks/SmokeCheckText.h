#pragma once
// The readable forms that follow a self-check's failure sentence: a step test's report and a
// list of run-history rows, each named by its type with every field and its value (absent
// values as "nil", texts quoted). Pure functions; any thread.

#include "Model/Automation/AutomationActionTestReport.h"
#include "Persistence/Repository/AutomationRunLogItem.h"

#include <QList>
#include <QString>

namespace zavovoz::SmokeCheckText {

QString describe(const AutomationActionTestReport& report);
QString describe(const QList<AutomationRunLogItem>& rows);

} // namespace zavovoz::SmokeCheckText
