#pragma once
// The stored configuration of an automation that could not be read when its project was
// loaded: the stored value exactly as it was and why it did not read. Such an automation
// cannot run, and saves write the stored value back unchanged until whoever replaces the
// configuration clears this. A value; any thread.

#include "Model/Automation/AutomationValidation.h"

#include <QByteArray>
#include <QString>

namespace zavovoz {

struct AutomationUnreadableConfiguration {
    QByteArray storedBytes; // the column's bytes as stored
    bool storedAsBlob = false; // else stored as text
    QString reason; // what the reader reported

    // Not runnable, with the reason.
    AutomationValidation validation() const
    {
        return AutomationValidation::problem(
            QStringLiteral("The saved settings of this automation could not be read (%1). Set up its trigger "
                           "and steps again to run it.")
                .arg(reason));
    }

    friend bool operator==(const AutomationUnreadableConfiguration&, const AutomationUnreadableConfiguration&)
        = default;
};

} // namespace zavovoz
