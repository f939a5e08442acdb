#pragma once
// The filter popover of the active view: one FilterRuleEditor row per rule ("Where", field,
// operation and, when the operation takes one, the value), "Add condition" below them, 620
// points wide with rules and 360 without. Every change is written to the store at once, each
// keystroke of a value included. Rows are kept per rule and updated in place when the store
// changes, so a field being typed in keeps its focus. Owned by the popover that shows it;
// the store outlives it; main thread.

#include "Model/ViewFilterRule.h"
#include "Workspace/ViewBar/ViewBarPopover.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QVBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetInlineHint;
class SpreadsheetStore;
class ViewRuleRowFrame;

class FilterRuleEditor : public QWidget {
    Q_OBJECT
public:
    FilterRuleEditor(SpreadsheetStore& store, const ViewFilterRule& rule, QWidget* parent = nullptr);

    const ViewFilterRule& rule() const { return m_rule; }
    // A fresh copy of the rule from the store; the controls follow it.
    void setRule(const ViewFilterRule& rule);
    QComboBox* fieldPicker() const { return m_field; }
    QComboBox* operationPicker() const { return m_operation; }
    // Hidden while the operation takes no value.
    QLineEdit* valueField() const { return m_value; }
    SheetButton* removeButton() const { return m_remove; }

private:
    void write(const ViewFilterRule& changed);

    SpreadsheetStore& m_store;
    ViewFilterRule m_rule;
    ViewRuleRowFrame* m_frame;
    QComboBox* m_field;
    QComboBox* m_operation;
    QWidget* m_valueChrome;
    QLineEdit* m_value;
    SheetButton* m_remove;
};

class FilterPopover : public ViewBarPopover {
    Q_OBJECT
public:
    static constexpr int widthWithRules = 620;
    static constexpr int widthWithoutRules = 360;

    explicit FilterPopover(SpreadsheetStore& store, QWidget* parent = nullptr);
    // The store's filter-editor flag is set while the popover is on screen.
    ~FilterPopover() override;

    // In the rules' order.
    QList<FilterRuleEditor*> editors() const;
    SheetInlineHint* emptyHint() const { return m_empty; }
    SheetButton* addButton() const { return m_add; }
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    SpreadsheetStore& m_store;
    SheetInlineHint* m_empty;
    QWidget* m_ruleList;
    QVBoxLayout* m_rules;
    SheetButton* m_add;
    QHash<QUuid, FilterRuleEditor*> m_editors;
    QList<QUuid> m_order;
};

} // namespace zavovoz
