#pragma once
// The conditions of a trigger as rows: "Conditions" with "Add condition" (disabled without
// fields), and per rule a field dropdown, an operator dropdown, a value field while the operator
// needs one, and "Remove condition". Every change is written through `write` at once; choosing an
// operator without a value also clears the value. Nothing checks that a field or a value is set.
// Owned by its Qt parent; main thread.

#include "Model/Automation/AutomationConditionRule.h"
#include "Model/LinkedRecordFieldOption.h"

#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace zavovoz {

class SheetButton;

class AutomationDraftConditionsView : public QWidget {
    Q_OBJECT
public:
    AutomationDraftConditionsView(const QList<AutomationConditionRule>& conditions,
        const QList<LinkedRecordFieldOption>& fieldOptions,
        std::function<void(const QList<AutomationConditionRule>&)> write, QWidget* parent = nullptr);

    const QList<AutomationConditionRule>& conditions() const { return m_conditions; }
    SheetButton* addButton() const { return m_add; }
    QList<QWidget*> rows() const { return m_rows; }

private:
    // Whether the rows are built again after a change (when it adds, removes or reshapes one).
    enum class Rows { kept, rebuilt };

    void change(const std::function<void(QList<AutomationConditionRule>&)>& edit, Rows rows);
    // A change to one condition that keeps the rows; nothing when no condition has the id.
    void changeCondition(const QUuid& id, const std::function<void(AutomationConditionRule&)>& edit);
    // Queued: the control whose signal asked for it must outlive its own handler.
    void scheduleRows();
    void buildRows();
    QWidget* row(const AutomationConditionRule& rule);
    QWidget* operationField(const AutomationConditionRule& rule);
    QWidget* valueField(const AutomationConditionRule& rule);

    QList<AutomationConditionRule> m_conditions;
    const QList<LinkedRecordFieldOption> m_fieldOptions;
    std::function<void(const QList<AutomationConditionRule>&)> m_write;
    SheetButton* m_add = nullptr;
    QVBoxLayout* m_rowStack = nullptr;
    QList<QWidget*> m_rows;
    bool m_rowsPending = false;
};

} // namespace zavovoz
