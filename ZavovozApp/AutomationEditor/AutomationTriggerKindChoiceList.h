#pragma once
// The trigger kinds offered as a column of choice rows (short title, one-line explanation,
// symbol) in the given order. It shows what it is given, the kinds the system does not run
// included, and reports every click with the row's kind. Owned by its Qt parent; main thread.

#include "Model/Automation/AutomationTriggerKind.h"

#include <QList>
#include <QWidget>

namespace zavovoz {

class SheetChoiceRow;

class AutomationTriggerKindChoiceList : public QWidget {
    Q_OBJECT
public:
    explicit AutomationTriggerKindChoiceList(
        const QList<AutomationTriggerKind>& triggerKinds, QWidget* parent = nullptr);

    const QList<SheetChoiceRow*>& rows() const { return m_rows; }

signals:
    void selectKind(zavovoz::AutomationTriggerKind kind);

private:
    QList<SheetChoiceRow*> m_rows;
};

} // namespace zavovoz
