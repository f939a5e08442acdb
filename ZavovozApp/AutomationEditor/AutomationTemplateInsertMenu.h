#pragma once
// The "Choose value" control of a template field: the value picker button over the record
// fields, the webhook payload and the outputs of earlier steps, whose choice it reports
// through one of three signals; the caller turns it into a token (tokenFor* below) for its own
// text view. Draws nothing when all three lists are empty. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"
#include "AutomationEditor/ValuePicker/AutomationValuePickerButton.h"
#include "Model/Automation/AutomationJSONPath.h"

#include <QList>
#include <QWidget>
#include <optional>

namespace zavovoz {

class SheetButton;

class AutomationTemplateInsertMenu : public QWidget {
    Q_OBJECT
public:
    using LabelPresentation = AutomationValuePickerButton::LabelPresentation;

    AutomationTemplateInsertMenu(
        const AutomationTemplateTokenSources& sources, LabelPresentation presentation, QWidget* parent = nullptr);

    // The storage tokens of each choice; only the path counts for the payload, only the step's
    // id and the path for a step output (always its response).
    static QString tokenForField(const QUuid& fieldID);
    static QString tokenForTriggerOutput(
        const AutomationTriggerOutputOption& option, const std::optional<AutomationJSONPath>& path);
    static QString tokenForActionOutput(
        const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path);

    AutomationValuePickerButton* picker() const { return m_picker; }
    SheetButton* button() const { return m_picker->button(); } // null when there is nothing to offer

signals:
    void appendField(const QUuid& fieldID);
    void appendTriggerOutput(
        const zavovoz::AutomationTriggerOutputOption& option, const std::optional<zavovoz::AutomationJSONPath>& path);
    void appendActionOutput(
        const zavovoz::AutomationActionOutputOption& option, const std::optional<zavovoz::AutomationJSONPath>& path);

private:
    AutomationValuePickerButton* m_picker;
};

} // namespace zavovoz
