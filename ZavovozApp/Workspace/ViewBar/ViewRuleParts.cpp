#include "Workspace/ViewBar/ViewRuleParts.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"
#include "Store/Views/StoreViews.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSignalBlocker>

namespace zavovoz {

ViewRuleRowFrame::ViewRuleRowFrame(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFont(DesignTokens::bodyFont.font());
    m_row->setContentsMargins(8, 0, 8, 0);
    m_row->setSpacing(8);
    m_row->setSizeConstraint(QLayout::SetFixedSize);
    Appearance::repaintOnChange(this);
}

void ViewRuleRowFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, DesignTokens::appBackground.resolved());
    painter.setPen(QPen(DesignTokens::border.resolved(), 1));
    painter.drawPath(shape);
}

QWidget* ViewRuleParts::header(const QString& title, const QString& help, QWidget* parent)
{
    auto* header = new QWidget(parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 16, 24, 12);
    row->addWidget(new SheetLabel(title, DesignTokens::headlineFont, DesignTokens::textPrimary, header));
    row->addStretch(1);
    auto* symbol = new SafeSymbol(QStringLiteral("questionmark.circle"), QStringLiteral("questionmark.circle"), header);
    symbol->setColor(DesignTokens::textTertiary);
    symbol->setGlyphSize(14);
    symbol->setToolTip(help);
    symbol->setAccessibleName(help);
    row->addWidget(symbol);
    return header;
}

QWidget* ViewRuleParts::divider(QWidget* parent) { return new HairlineDivider(parent); }

ViewRuleParts::PopoverBody ViewRuleParts::popoverBody(
    QWidget* popover, const PopoverTexts& texts, const QList<QWidget*>& buttons)
{
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header(texts.title, texts.help, popover));
    column->addWidget(divider(popover));
    auto* content = new QWidget(popover);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);
    stack->addWidget(new SheetLabel(texts.intro, DesignTokens::bodyMediumFont, DesignTokens::textSecondary, content));
    PopoverBody body {};
    body.empty = new SheetInlineHint(texts.empty, SheetInlineHint::Tone::info, content);
    body.empty->setContentsMargins(0, 4, 0, 4);
    stack->addWidget(body.empty);
    body.ruleList = new QWidget(content);
    body.rules = new QVBoxLayout(body.ruleList);
    body.rules->setContentsMargins(0, 0, 0, 0);
    body.rules->setSpacing(8);
    stack->addWidget(body.ruleList);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    for (QWidget* button : buttons)
        row->addWidget(button);
    row->addStretch(1);
    stack->addLayout(row);
    column->addWidget(content);
    return body;
}

ViewRuleRowFrame* ViewRuleParts::ruleRow(QWidget* editor, const QString& lead)
{
    auto* frame = new ViewRuleRowFrame(editor);
    auto* outer = new QHBoxLayout(editor);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    outer->addStretch(1);
    frame->row()->addWidget(new SheetLabel(lead, DesignTokens::bodyFont, DesignTokens::textTertiary, frame));
    return frame;
}

SheetButton* ViewRuleParts::removeButton(const QString& title, QWidget* parent)
{
    auto* button = new SheetButton(SheetButtonVariant::icon, QString(), parent);
    button->setSymbol(QStringLiteral("trash"));
    button->setToolTip(title);
    button->setAccessibleName(title);
    return button;
}

QComboBox* ViewRuleParts::fieldPicker(int width, const QString& accessibleName, QWidget* parent)
{
    auto* picker = new QComboBox(parent);
    picker->setFixedWidth(width);
    picker->setAccessibleName(accessibleName);
    picker->setFont(DesignTokens::bodyFont.font());
    return picker;
}

void ViewRuleParts::fillFieldPicker(
    QComboBox* picker, const QList<qint64>& columns, const SpreadsheetSheet& table, qint64 column)
{
    const QSignalBlocker blocker(picker);
    bool same = picker->count() == columns.size();
    for (int index = 0; same && index < columns.size(); ++index) {
        same = picker->itemData(index).toLongLong() == columns.at(index)
            && picker->itemText(index) == StoreViews::columnTitle(columns.at(index), table)
            && picker->itemData(index, Qt::UserRole + 1).toInt() == int(table.columnType(columns.at(index)));
    }
    if (!same) {
        picker->clear();
        for (const qint64 each : columns) {
            const SheetColumnType type = table.columnType(each);
            picker->addItem(columnTypeIcon(type), StoreViews::columnTitle(each, table), QVariant::fromValue(each));
            picker->setItemData(picker->count() - 1, int(type), Qt::UserRole + 1);
        }
    }
    picker->setCurrentIndex(picker->findData(QVariant::fromValue(column)));
}

void ViewRuleParts::selectData(QComboBox* picker, int value)
{
    const QSignalBlocker blocker(picker);
    picker->setCurrentIndex(picker->findData(value));
}

} // namespace zavovoz
