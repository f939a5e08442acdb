#include "Workspace/ViewBar/FilterPopover.h"

#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Views/StoreViews.h"
#include "Workspace/ViewBar/ViewBarRules.h"
#include "Workspace/ViewBar/ViewRuleParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace zavovoz {

// --- FilterRuleEditor ---

FilterRuleEditor::FilterRuleEditor(SpreadsheetStore& store, const ViewFilterRule& rule, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_rule(rule)
    , m_frame(ViewRuleParts::ruleRow(this, QStringLiteral("Where")))
{
    setObjectName(QStringLiteral("filter-rule-editor"));
    QHBoxLayout* row = m_frame->row();
    m_field = ViewRuleParts::fieldPicker(140, QStringLiteral("Field"), m_frame);
    row->addWidget(m_field);
    m_operation = new QComboBox(m_frame);
    m_operation->setFixedWidth(150);
    m_operation->setAccessibleName(QStringLiteral("Operation"));
    m_operation->setFont(DesignTokens::bodyFont.font());
    for (const ViewFilterOperation operation : allViewFilterOperations())
        m_operation->addItem(title(operation), int(operation));
    row->addWidget(m_operation);
    auto* chrome = new SheetTextFieldChrome(SheetFieldSize::compact, nullptr, m_frame);
    chrome->setFill(DesignTokens::appBackground);
    chrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    chrome->setFixedWidth(150);
    m_valueChrome = chrome;
    m_value = chrome->lineEdit();
    m_value->setPlaceholderText(QStringLiteral("Value"));
    m_value->setAccessibleName(QStringLiteral("Value"));
    row->addWidget(chrome);
    m_remove = ViewRuleParts::removeButton(QStringLiteral("Remove filter"), m_frame);
    row->addWidget(m_remove);

    connect(m_field, &QComboBox::activated, this, [this](int index) {
        ViewFilterRule changed = m_rule;
        changed.column = m_field->itemData(index).toLongLong();
        write(changed);
    });
    connect(m_operation, &QComboBox::activated, this, [this](int index) {
        ViewFilterRule changed = m_rule;
        // The value stays stored while an operation without one is chosen.
        changed.operation = ViewFilterOperation(m_operation->itemData(index).toInt());
        write(changed);
    });
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString& text) {
        ViewFilterRule changed = m_rule;
        changed.value = text;
        write(changed);
    });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_store.views().removeFilter(m_rule.id); });
    setRule(rule);
}

void FilterRuleEditor::setRule(const ViewFilterRule& rule)
{
    m_rule = rule;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    ViewRuleParts::fillFieldPicker(m_field, ViewBarRules::allColumns(table), table, rule.column);
    ViewRuleParts::selectData(m_operation, int(rule.operation));
    if (m_value->text() != rule.value) {
        const QSignalBlocker blocker(m_value);
        m_value->setText(rule.value);
    }
    m_valueChrome->setVisible(requiresValue(rule.operation));
    m_frame->adjustSize();
}

void FilterRuleEditor::write(const ViewFilterRule& changed)
{
    // The copy is current: the popover renews it after every store change.
    m_rule = changed;
    m_store.views().updateFilter(changed);
}

// --- FilterPopover ---

FilterPopover::FilterPopover(SpreadsheetStore& store, QWidget* parent)
    : ViewBarPopover(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("filter-popover"));
    m_add = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Add condition"), this);
    m_add->setObjectName(QStringLiteral("filter-add-condition"));
    m_add->setSymbol(QStringLiteral("plus"));
    const ViewRuleParts::PopoverBody body = ViewRuleParts::popoverBody(this,
        { QStringLiteral("Filter"), QStringLiteral("Show only records that match your conditions"),
            QStringLiteral("In this view, show records"), QStringLiteral("No filters yet") },
        { m_add });
    m_empty = body.empty;
    m_ruleList = body.ruleList;
    m_rules = body.rules;
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_store.views().addFilter(); });

    connect(&store, &SpreadsheetStore::workbookChanged, this, &FilterPopover::refresh);
    refresh();
}

QList<FilterRuleEditor*> FilterPopover::editors() const { return ViewRuleParts::inOrder(m_order, m_editors); }

void FilterPopover::refresh()
{
    if (m_store.workbook().sheets().isEmpty())
        return;
    // A copy: the workbook and table read from the store are values that end with this line.
    const QList<ViewFilterRule> filters = m_store.workbook().activeSheet().activeView().filters;
    const bool reordered = ViewRuleParts::reconcileRows(filters, m_editors, m_order, m_rules,
        [this](const ViewFilterRule& rule) { return new FilterRuleEditor(m_store, rule, m_ruleList); });
    const bool hasRules = !m_order.isEmpty();
    m_empty->setVisible(!hasRules);
    m_ruleList->setVisible(hasRules);
    const int width = hasRules ? widthWithRules : widthWithoutRules;
    const bool resized = reordered || this->width() != width;
    setFixedWidth(width);
    adjustSize();
    if (resized)
        emit sizeChanged();
}

FilterPopover::~FilterPopover()
{
    if (isVisible())
        m_store.gridSession().setIsFilterEditorPresented(false);
}

void FilterPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_store.gridSession().setIsFilterEditorPresented(true);
}

void FilterPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_store.gridSession().setIsFilterEditorPresented(false);
}

} // namespace zavovoz
