#pragma once
// The sheet of all eight built-in starter projects, two to a row: Sales CRM, Project Tracker,
// then the seeded templates in declaration order. Picking a card dismisses the sheet, then runs
// its action once; "Cancel" only dismisses. 640 wide; the grid scrolls within 420 points while
// the header and footer stay. Owned by its Qt parent until dismissed; main thread.

#include "Model/SeededProjectTemplate.h"
#include "StartScreen/StartSheet.h"

#include <QList>
#include <functional>

namespace zavovoz {

class SheetChoiceRow;

class TemplatesSheet : public StartSheet {
    Q_OBJECT
public:
    TemplatesSheet(std::function<void()> salesCRMAction, std::function<void()> projectManagementAction,
        std::function<void(SeededProjectTemplate)> seededTemplateAction, int columns = 2, QWidget* parent = nullptr);

    // The cards in grid order (left to right, then down).
    const QList<SheetChoiceRow*>& cards() const { return m_cards; }

private:
    QList<SheetChoiceRow*> m_cards;
};

} // namespace zavovoz
