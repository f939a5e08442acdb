#pragma once
// The list of values that opens under a typed "{": the value picker on the search typed after
// the brace, in a window that never takes the keyboard, so typing goes on in the editor while
// the list narrows. Owned by its editor; main thread.

#include "AutomationEditor/ValuePicker/AutomationValuePickerContentView.h"

#include <QWidget>

namespace zavovoz {

class AutomationTemplateSuggestionPopup : public QWidget {
    Q_OBJECT
public:
    explicit AutomationTemplateSuggestionPopup(QWidget* owner);

    AutomationValuePickerContentView* picker() const { return m_picker; }
    // Replaces the list with a picker on these roots and this search.
    void showContent(const QList<AutomationValuePickerNode>& roots, const QString& query);
    // Places the list under `anchor` (global coordinates), above it when there is no room below.
    void place(const QRect& anchor);

private:
    AutomationValuePickerContentView* m_picker;
};

} // namespace zavovoz
