#pragma once
// What the app connectors share: the preview line of one input of an app step. Pure; any
// thread.

#include "Automation/AutomationAppRegistry.h"

#include <QHash>
#include <QString>
#include <optional>

namespace zavovoz {

class AutomationAppConnector {
public:
    AutomationAppConnector() = delete;

    // "Label: value", "(empty)" for a missing value; an advanced input without a value gives
    // no line.
    static std::optional<QString> previewLine(
        const AutomationAppInputFieldDefinition& field, const QHash<QString, QString>& inputValues);
};

} // namespace zavovoz
