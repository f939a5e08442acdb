#pragma once
// The sort popover of the active view: one SortRuleEditor row per rule ("Sort by", field and
// direction), "Add sort" and, while there are rules, "Clear sorts"; always 560 points wide.
// Every change is written to the store at once; rows are kept per rule and updated in place.
// Owned by the popover that shows it; the store outlives it; main thread.

#include "Model/ViewSortRule.h"
#include "Workspace/ViewBar/ViewBarPopover.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>

class QComboBox;
class QVBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetInlineHint;
class SpreadsheetStore;

class SortRuleEditor : public QWidget {
    Q_OBJECT
public:
    SortRuleEditor(SpreadsheetStore& store, const ViewSortRule& rule, QWidget* parent = nullptr);

    const ViewSortRule& rule() const { return m_rule; }
    void setRule(const ViewSortRule& rule);
    QComboBox* fieldPicker() const { return m_field; }
    QComboBox* directionPicker() const { return m_direction; }
    SheetButton* removeButton() const { return m_remove; }

private:
    void write(const ViewSortRule& changed);

    SpreadsheetStore& m_store;
    ViewSortRule m_rule;
    QComboBox* m_field;
    QComboBox* m_direction;
    SheetButton* m_remove;
};

class SortPopover : public ViewBarPopover {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 560;

    explicit SortPopover(SpreadsheetStore& store, QWidget* parent = nullptr);

    QList<SortRuleEditor*> editors() const;
    SheetInlineHint* emptyHint() const { return m_empty; }
    SheetButton* addButton() const { return m_add; }
    // Present only while the view has sort rules.
    SheetButton* clearButton() const { return m_clear; }
    void refresh();

private:
    SpreadsheetStore& m_store;
    SheetInlineHint* m_empty;
    QWidget* m_ruleList;
    QVBoxLayout* m_rules;
    SheetButton* m_add;
    SheetButton* m_clear;
    QHash<QUuid, SortRuleEditor*> m_editors;
    QList<QUuid> m_order;
};

} // namespace zavovoz
