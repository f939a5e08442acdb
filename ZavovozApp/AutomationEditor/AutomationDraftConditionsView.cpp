#include "AutomationEditor/AutomationDraftConditionsView.h"

#include "AutomationEditor/AutomationDraftRowParts.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "Support/UuidText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

constexpr ViewFilterOperation conditionOperations[] = { ViewFilterOperation::equals, ViewFilterOperation::notEquals,
    ViewFilterOperation::contains, ViewFilterOperation::notContains, ViewFilterOperation::isEmpty,
    ViewFilterOperation::isNotEmpty, ViewFilterOperation::greaterThan, ViewFilterOperation::lessThan,
    ViewFilterOperation::greaterThanOrEqual, ViewFilterOperation::lessThanOrEqual };

AutomationConditionRule* conditionWithID(QList<AutomationConditionRule>& list, const QUuid& id)
{
    for (AutomationConditionRule& rule : list)
        if (rule.id == id)
            return &rule;
    return nullptr;
}

} // namespace

AutomationDraftConditionsView::AutomationDraftConditionsView(const QList<AutomationConditionRule>& conditions,
    const QList<LinkedRecordFieldOption>& fieldOptions,
    std::function<void(const QList<AutomationConditionRule>&)> write, QWidget* parent)
    : QWidget(parent)
    , m_conditions(conditions)
    , m_fieldOptions(fieldOptions)
    , m_write(std::move(write))
{
    setObjectName(QStringLiteral("automation-conditions"));
    setFont(DesignTokens::bodyFont.font());
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(
        AutomationDraftRowParts::titleLine(QStringLiteral("Conditions"), QStringLiteral("Add condition"), 620, &m_add));
    m_add->setEnabled(!m_fieldOptions.isEmpty());
    connect(m_add, &SheetButton::clicked, this, [this] {
        change(
            [](QList<AutomationConditionRule>& list) {
                AutomationConditionRule rule;
                rule.id = QUuid::createUuid();
                list.append(rule);
            },
            Rows::rebuilt);
    });
    m_rowStack = new QVBoxLayout;
    m_rowStack->setContentsMargins(0, 0, 0, 0);
    m_rowStack->setSpacing(8);
    stack->addLayout(m_rowStack);
    stack->addStretch(1);
    buildRows();
}

void AutomationDraftConditionsView::change(const std::function<void(QList<AutomationConditionRule>&)>& edit, Rows rows)
{
    edit(m_conditions);
    if (m_write)
        m_write(m_conditions);
    if (rows == Rows::rebuilt)
        scheduleRows();
}

void AutomationDraftConditionsView::scheduleRows()
{
    if (m_rowsPending)
        return;
    m_rowsPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rowsPending = false;
            buildRows();
        },
        Qt::QueuedConnection);
}

void AutomationDraftConditionsView::buildRows()
{
    for (QWidget* old : std::as_const(m_rows)) {
        m_rowStack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_rows.clear();
    for (const AutomationConditionRule& rule : std::as_const(m_conditions)) {
        QWidget* shown = row(rule);
        m_rows.append(shown);
        m_rowStack->addWidget(shown);
    }
}

void AutomationDraftConditionsView::changeCondition(
    const QUuid& id, const std::function<void(AutomationConditionRule&)>& edit)
{
    change(
        [&](QList<AutomationConditionRule>& list) {
            if (AutomationConditionRule* found = conditionWithID(list, id))
                edit(*found);
        },
        Rows::kept);
}

QWidget* AutomationDraftConditionsView::row(const AutomationConditionRule& rule)
{
    const QUuid id = rule.id;
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("draft-row-") + UuidText::format(id));
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto* field = new AutomationDropdownField(QStringLiteral("Field"),
        AutomationDropdownField::fieldOptions(QStringLiteral("Choose field"), m_fieldOptions), rule.fieldID, 360,
        m_fieldOptions.isEmpty());
    field->setObjectName(QStringLiteral("condition-field"));
    connect(field, &AutomationDropdownField::selected, this, [this, id](const std::optional<QUuid>& value) {
        changeCondition(id, [&](AutomationConditionRule& found) { found.fieldID = value; });
    });
    stack->addWidget(field);
    stack->addWidget(operationField(rule));
    if (requiresValue(rule.operation))
        stack->addWidget(valueField(rule));

    auto* remove = new SheetButton(SheetButtonVariant::icon);
    remove->setSymbol(QStringLiteral("minus.circle"));
    remove->setObjectName(QStringLiteral("draft-row-remove"));
    remove->setAccessibleName(QStringLiteral("Remove condition"));
    remove->setToolTip(QStringLiteral("Remove condition"));
    connect(remove, &SheetButton::clicked, this, [this, id] {
        change(
            [&](QList<AutomationConditionRule>& list) {
                list.removeIf([&](const AutomationConditionRule& rule) { return rule.id == id; });
            },
            Rows::rebuilt);
    });
    stack->addWidget(remove, 0, Qt::AlignLeft);
    return row;
}

QWidget* AutomationDraftConditionsView::operationField(const AutomationConditionRule& rule)
{
    const QUuid id = rule.id;
    QList<AutomationTextDropdownOption> options;
    for (const ViewFilterOperation value : conditionOperations)
        options.append({ rawValue(value), rawValue(value), title(value) });
    auto* operation = new AutomationTextDropdownField(
        QStringLiteral("Condition"), QStringLiteral("Choose condition"), options, rawValue(rule.operation), 360);
    operation->comboBox()->setObjectName(QStringLiteral("condition-operation"));
    connect(operation, &AutomationTextDropdownField::selected, this, [this, id](const QString& raw) {
        const auto* found = std::find_if(std::cbegin(conditionOperations), std::cend(conditionOperations),
            [&raw](ViewFilterOperation value) { return rawValue(value) == raw; });
        if (found == std::cend(conditionOperations))
            return;
        const ViewFilterOperation chosen = *found;
        const AutomationConditionRule* before = conditionWithID(m_conditions, id);
        const bool valueShownBefore = before && requiresValue(before->operation);
        changeCondition(id, [&](AutomationConditionRule& rule) { rule.operation = chosen; });
        // An operator without a value leaves none behind.
        if (!requiresValue(chosen))
            changeCondition(id, [](AutomationConditionRule& rule) { rule.value.clear(); });
        if (valueShownBefore != requiresValue(chosen))
            scheduleRows();
    });
    return operation;
}

QWidget* AutomationDraftConditionsView::valueField(const AutomationConditionRule& rule)
{
    const QUuid id = rule.id;
    auto* value = new SheetTextFieldChrome(SheetFieldSize::compact);
    value->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    value->lineEdit()->setObjectName(QStringLiteral("condition-value"));
    value->lineEdit()->setPlaceholderText(QStringLiteral("Value"));
    value->lineEdit()->setAccessibleName(QStringLiteral("Value"));
    value->lineEdit()->setText(rule.value);
    connect(value->lineEdit(), &QLineEdit::textEdited, this, [this, id](const QString& text) {
        changeCondition(id, [&](AutomationConditionRule& found) { found.value = text; });
    });
    auto* field = new SheetFormField(QStringLiteral("Value"), DesignTokens::captionFont, value);
    field->setMaximumWidth(360);
    return field;
}

} // namespace zavovoz
