#include "Workspace/ViewBar/SortPopover.h"

#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreViews.h"
#include "Workspace/ViewBar/ViewBarRules.h"
#include "Workspace/ViewBar/ViewRuleParts.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace zavovoz {

// --- SortRuleEditor ---

SortRuleEditor::SortRuleEditor(SpreadsheetStore& store, const ViewSortRule& rule, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_rule(rule)
{
    setObjectName(QStringLiteral("sort-rule-editor"));
    ViewRuleRowFrame* frame = ViewRuleParts::ruleRow(this, QStringLiteral("Sort by"));
    QHBoxLayout* row = frame->row();
    m_field = ViewRuleParts::fieldPicker(170, QStringLiteral("Field"), frame);
    row->addWidget(m_field);
    m_direction = new QComboBox(frame);
    m_direction->setFixedWidth(140);
    m_direction->setAccessibleName(QStringLiteral("Direction"));
    m_direction->setFont(DesignTokens::bodyFont.font());
    for (const ViewSortDirection direction : allViewSortDirections())
        m_direction->addItem(title(direction), int(direction));
    row->addWidget(m_direction);
    m_remove = ViewRuleParts::removeButton(QStringLiteral("Remove sort"), frame);
    row->addWidget(m_remove);

    connect(m_field, &QComboBox::activated, this, [this](int index) {
        ViewSortRule changed = m_rule;
        changed.column = m_field->itemData(index).toLongLong();
        write(changed);
    });
    connect(m_direction, &QComboBox::activated, this, [this](int index) {
        ViewSortRule changed = m_rule;
        changed.direction = ViewSortDirection(m_direction->itemData(index).toInt());
        write(changed);
    });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_store.views().removeSort(m_rule.id); });
    setRule(rule);
}

void SortRuleEditor::setRule(const ViewSortRule& rule)
{
    m_rule = rule;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    ViewRuleParts::fillFieldPicker(m_field, ViewBarRules::allColumns(table), table, rule.column);
    ViewRuleParts::selectData(m_direction, int(rule.direction));
}

void SortRuleEditor::write(const ViewSortRule& changed)
{
    m_rule = changed;
    m_store.views().updateSort(changed);
}

// --- SortPopover ---

SortPopover::SortPopover(SpreadsheetStore& store, QWidget* parent)
    : ViewBarPopover(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("sort-popover"));
    setFixedWidth(popoverWidth);
    m_add = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Add sort"), this);
    m_add->setObjectName(QStringLiteral("sort-add"));
    m_add->setSymbol(QStringLiteral("plus"));
    m_clear = new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Clear sorts"), this);
    m_clear->setObjectName(QStringLiteral("sort-clear"));
    const ViewRuleParts::PopoverBody body = ViewRuleParts::popoverBody(this,
        { QStringLiteral("Sort"), QStringLiteral("Arrange records by one or more fields"),
            QStringLiteral("In this view, sort records"), QStringLiteral("No sorts yet") },
        { m_add, m_clear });
    m_empty = body.empty;
    m_ruleList = body.ruleList;
    m_rules = body.rules;
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_store.views().addSort(); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_store.views().clearSorts(); });

    connect(&store, &SpreadsheetStore::workbookChanged, this, &SortPopover::refresh);
    refresh();
}

QList<SortRuleEditor*> SortPopover::editors() const { return ViewRuleParts::inOrder(m_order, m_editors); }

void SortPopover::refresh()
{
    if (m_store.workbook().sheets().isEmpty())
        return;
    // A copy: the workbook and table read from the store are values that end with this line.
    const QList<ViewSortRule> sorts = m_store.workbook().activeSheet().activeView().sorts;
    const bool reordered = ViewRuleParts::reconcileRows(sorts, m_editors, m_order, m_rules,
        [this](const ViewSortRule& rule) { return new SortRuleEditor(m_store, rule, m_ruleList); });
    const bool hasRules = !m_order.isEmpty();
    m_empty->setVisible(!hasRules);
    m_ruleList->setVisible(hasRules);
    m_clear->setVisible(hasRules);
    adjustSize();
    if (reordered)
        emit sizeChanged();
}

} // namespace zavovoz
