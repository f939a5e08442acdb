#pragma once
// What one row of the value picker inserts: a field of the trigger record, the webhook payload
// or an earlier step's output, each of the last two whole or a part selected by a JSON path.
// A value; any thread.

#include "Model/Automation/AutomationActionOutputOption.h"
#include "Model/Automation/AutomationJSONPath.h"
#include "Model/Automation/AutomationTriggerOutputOption.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class AutomationValuePickerSelection {
public:
    enum class Kind { field, triggerOutput, actionOutput };

    static AutomationValuePickerSelection field(const QUuid& fieldID);
    static AutomationValuePickerSelection triggerOutput(
        const AutomationTriggerOutputOption& option, const std::optional<AutomationJSONPath>& path);
    static AutomationValuePickerSelection actionOutput(
        const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path);

    Kind kind() const { return m_kind; }
    const QUuid& fieldID() const { return m_fieldID; }
    const AutomationTriggerOutputOption& triggerOption() const { return m_triggerOption; }
    const AutomationActionOutputOption& actionOption() const { return m_actionOption; }
    // Absent, or empty, for the whole value.
    const std::optional<AutomationJSONPath>& path() const { return m_path; }

    // The storage token the selection stands for; a path only when it has segments.
    QString templateToken() const;

    friend bool operator==(const AutomationValuePickerSelection&, const AutomationValuePickerSelection&) = default;

private:
    AutomationValuePickerSelection() = default;

    Kind m_kind = Kind::field;
    QUuid m_fieldID;
    AutomationTriggerOutputOption m_triggerOption;
    AutomationActionOutputOption m_actionOption;
    std::optional<AutomationJSONPath> m_path;
};

} // namespace zavovoz
