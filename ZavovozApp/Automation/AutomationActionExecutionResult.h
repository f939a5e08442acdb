#pragma once
// What one step did inside the workbook: whether it applied, the outcome sentence, the record
// it wrote or created, the text it wrote or showed, its output for later steps and the events
// of records it created. A refused step carries only its sentence. A value; any thread.

#include "Model/Automation/AutomationRunTrigger.h"
#include "Model/Automation/AutomationStepOutput.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct AutomationActionExecutionResult {
    bool applied = false;
    QString message;
    std::optional<QUuid> targetRecordID;
    std::optional<QUuid> createdRecordID;
    std::optional<QString> renderedValue;
    std::optional<AutomationStepOutput> actionOutput;
    QList<AutomationRunTrigger> triggeredEvents;

    static AutomationActionExecutionResult refused(const QString& message)
    {
        return { false, message, {}, {}, {}, {}, {} };
    }

    friend bool operator==(const AutomationActionExecutionResult&, const AutomationActionExecutionResult&) = default;
};

// The cell an Update field step writes: the table, its position, the record's row (a header
// row counted), the field's column and the record.
struct AutomationUpdateFieldTarget {
    QUuid tableID;
    qsizetype tableIndex = 0;
    qint64 row = 1;
    qint64 column = 1;
    QUuid recordID;

    friend bool operator==(const AutomationUpdateFieldTarget&, const AutomationUpdateFieldTarget&) = default;
};

} // namespace zavovoz
