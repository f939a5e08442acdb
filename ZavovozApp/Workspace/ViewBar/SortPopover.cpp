#include "Workspace/ViewBar/SortPopover.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreViews.h"
#include "Workspace/ViewBar/ViewBarRules.h"
#include "Workspace/ViewBar/ViewRuleParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

// --- SortRuleEditor ---

SortRuleEditor::SortRuleEditor(SpreadsheetStore& store, const ViewSortRule& rule, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_rule(rule)
{
    setObjectName(QStringLiteral("sort-rule-editor"));
    auto* frame = new ViewRuleRowFrame(this);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    outer->addStretch(1);
    QHBoxLayout* row = frame->row();
    row->addWidget(
        new SheetLabel(QStringLiteral("Sort by"), DesignTokens::bodyFont, DesignTokens::textTertiary, frame));
    m_field = ViewRuleParts::fieldPicker(170, QStringLiteral("Field"), frame);
    row->addWidget(m_field);
    m_direction = new QComboBox(frame);
    m_direction->setFixedWidth(140);
    m_direction->setAccessibleName(QStringLiteral("Direction"));
    m_direction->setFont(DesignTokens::bodyFont.font());
    for (const ViewSortDirection direction : allViewSortDirections())
        m_direction->addItem(title(direction), int(direction));
    row->addWidget(m_direction);
    m_remove = new SheetButton(SheetButtonVariant::icon, QString(), frame);
    m_remove->setSymbol(QStringLiteral("trash"));
    m_remove->setToolTip(QStringLiteral("Remove sort"));
    m_remove->setAccessibleName(QStringLiteral("Remove sort"));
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
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("sort-popover"));
    setFixedWidth(popoverWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        ViewRuleParts::header(QStringLiteral("Sort"), QStringLiteral("Arrange records by one or more fields"), this));
    column->addWidget(ViewRuleParts::divider(this));
    auto* content = new QWidget(this);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);
    stack->addWidget(new SheetLabel(QStringLiteral("In this view, sort records"), DesignTokens::bodyMediumFont,
        DesignTokens::textSecondary, content));
    m_empty = new SheetInlineHint(QStringLiteral("No sorts yet"), SheetInlineHint::Tone::info, content);
    m_empty->setContentsMargins(0, 4, 0, 4);
    stack->addWidget(m_empty);
    m_ruleList = new QWidget(content);
    m_rules = new QVBoxLayout(m_ruleList);
    m_rules->setContentsMargins(0, 0, 0, 0);
    m_rules->setSpacing(8);
    stack->addWidget(m_ruleList);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_add = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Add sort"), content);
    m_add->setObjectName(QStringLiteral("sort-add"));
    m_add->setSymbol(QStringLiteral("plus"));
    m_clear = new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Clear sorts"), content);
    m_clear->setObjectName(QStringLiteral("sort-clear"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    stack->addLayout(buttons);
    column->addWidget(content);
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_store.views().addSort(); });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_store.views().clearSorts(); });

    connect(&store, &SpreadsheetStore::workbookChanged, this, &SortPopover::refresh);
    Appearance::repaintOnChange(this);
    refresh();
}

QList<SortRuleEditor*> SortPopover::editors() const
{
    QList<SortRuleEditor*> ordered;
    for (const QUuid& id : m_order)
        ordered.append(m_editors.value(id));
    return ordered;
}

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

void SortPopover::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), DesignTokens::appBackground.resolved()); }

} // namespace zavovoz
