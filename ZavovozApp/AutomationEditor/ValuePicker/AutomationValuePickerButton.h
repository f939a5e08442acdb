#pragma once
// The small "Choose value" button of a template field and the popover it opens: the value
// picker on the root groups with an empty search. Choosing a value reports it through
// selected() and closes the popover; a click outside closes it too. Shows nothing when the
// option lists offer nothing. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"
#include "AutomationEditor/ValuePicker/AutomationValuePickerSelection.h"

#include <QPointer>
#include <QWidget>

namespace zavovoz {

class AutomationValuePickerContentView;
class SheetButton;

class AutomationValuePickerButton : public QWidget {
    Q_OBJECT
public:
    enum class LabelPresentation { title, iconOnly };

    AutomationValuePickerButton(
        const AutomationTemplateTokenSources& sources, LabelPresentation presentation, QWidget* parent = nullptr);

    SheetButton* button() const { return m_button; } // null when there is nothing to offer
    bool isPresented() const;
    // The open popover's picker, or null.
    AutomationValuePickerContentView* picker() const;
    void present();

signals:
    void selected(const zavovoz::AutomationValuePickerSelection& selection);

private:
    AutomationTemplateTokenSources m_sources;
    SheetButton* m_button = nullptr;
    QPointer<QWidget> m_popover;
};

} // namespace zavovoz
