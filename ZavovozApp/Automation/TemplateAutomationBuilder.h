#pragma once
// Complete, ready-to-store automations of the shapes that example projects and self-checks
// seed: a button or a record-condition trigger on one table and one or two steps. Only builds
// the value; the caller adds it to a workbook. Pure (reads the clock, makes fresh
// identifiers), any thread.

#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationConditionRule.h"
#include "Model/Automation/AutomationCreateRecordFieldMapping.h"

#include <QList>
#include <QString>
#include <QUuid>

namespace zavovoz {

class TemplateAutomationBuilder {
public:
    TemplateAutomationBuilder() = delete;

    // A button press creates a record in `targetTableID` with the mappings.
    static Automation buttonCreateRecord(const QString& name, const QUuid& tableID, const QUuid& buttonFieldID,
        const QUuid& targetTableID, const QList<AutomationCreateRecordFieldMapping>& mappings, qint64 order,
        bool isEnabled);
    // A button press asks the local model the prompt and writes its answer into the pressed
    // record's field.
    static Automation buttonAIUpdateField(const QString& name, const QUuid& tableID, const QUuid& buttonFieldID,
        const QUuid& targetFieldID, const QString& prompt, qint64 order, bool isEnabled);
    // A record meeting the conditions shows the message.
    static Automation conditionNotification(const QString& name, const QUuid& tableID,
        const QList<AutomationConditionRule>& conditions, const QString& message, qint64 order, bool isEnabled);
    // A button press writes the value into the pressed record's field.
    static Automation buttonUpdateField(const QString& name, const QUuid& tableID, const QUuid& buttonFieldID,
        const QUuid& targetFieldID, const QString& valueTemplate, qint64 order, bool isEnabled);
    // A record meeting the conditions gets the value written into its field.
    static Automation conditionUpdateField(const QString& name, const QUuid& tableID,
        const QList<AutomationConditionRule>& conditions, const QUuid& targetFieldID, const QString& valueTemplate,
        qint64 order, bool isEnabled);
};

} // namespace zavovoz
