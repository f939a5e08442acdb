#pragma once
// The compact control that shows a step's kind and offers the others: a titled box with the
// kind's icon and title and an up-down chevron; a click (or Space, Return) opens a menu of the
// offered kinds in order, the current one with a check mark. It only reports the choice, also of
// the kind already selected; the caller decides what it does. Owned by its Qt parent; main thread.

#include "Model/Automation/AutomationActionKind.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;

namespace zavovoz {

class SheetInputContainerChrome;
class SheetLabel;

// One row of a kind or app menu: the title with its icon and, when selected, a check mark at
// the row's end.
struct AutomationActionTypeMenuLabel {
    QString title;
    QString systemImage;
    bool isSelected = false;

    QAction* addTo(QMenu* menu) const;
    // The check mark stands after a tab, where a menu draws its right-aligned column.
    static bool isSelectedRow(const QAction* action);
};

class AutomationActionTypeDropdown : public QWidget {
    Q_OBJECT
public:
    AutomationActionTypeDropdown(const QString& title, const QString& placeholder, AutomationActionKind selection,
        const QList<AutomationActionKind>& actionKinds, int maxWidth, QWidget* parent = nullptr);

    SheetInputContainerChrome* box() const { return m_box; }
    SheetLabel* selectionLabel() const { return m_selection; }
    QMenu* menu() const { return m_menu; }
    // Opens the menu under the box.
    void openMenu();

signals:
    void selectKind(zavovoz::AutomationActionKind kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SheetInputContainerChrome* m_box;
    SheetLabel* m_selection;
    QMenu* m_menu;
};

} // namespace zavovoz
