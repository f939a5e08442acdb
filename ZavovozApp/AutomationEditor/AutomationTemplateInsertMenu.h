#pragma once
// The "Choose value" button of a template field and the menu it opens: the record fields, the
// webhook payload and the outputs of earlier steps. Choosing one reports it through one of three
// signals; the caller turns it into a token (tokenFor* below) for its own text view. Draws
// nothing when all three lists are empty. A whole value is chosen; parts of a JSON value are not
// offered yet. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"
#include "Model/Automation/AutomationJSONPath.h"

#include <QList>
#include <QWidget>
#include <optional>

class QMenu;

namespace zavovoz {

class SheetButton;

class AutomationTemplateInsertMenu : public QWidget {
    Q_OBJECT
public:
    enum class LabelPresentation { title, iconOnly };

    AutomationTemplateInsertMenu(
        const AutomationTemplateTokenSources& sources, LabelPresentation presentation, QWidget* parent = nullptr);

    // The storage tokens of each choice; only the path counts for the payload, only the step's
    // id and the path for a step output (always its response).
    static QString tokenForField(const QUuid& fieldID);
    static QString tokenForTriggerOutput(
        const AutomationTriggerOutputOption& option, const std::optional<AutomationJSONPath>& path);
    static QString tokenForActionOutput(
        const AutomationActionOutputOption& option, const std::optional<AutomationJSONPath>& path);

    SheetButton* button() const { return m_button; } // null when there is nothing to offer
    QMenu* menu() const { return m_menu; }

signals:
    void appendField(const QUuid& fieldID);
    void appendTriggerOutput(
        const zavovoz::AutomationTriggerOutputOption& option, const std::optional<zavovoz::AutomationJSONPath>& path);
    void appendActionOutput(
        const zavovoz::AutomationActionOutputOption& option, const std::optional<zavovoz::AutomationJSONPath>& path);

private:
    SheetButton* m_button = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace zavovoz
