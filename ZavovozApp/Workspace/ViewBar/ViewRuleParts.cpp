#include "Workspace/ViewBar/ViewRuleParts.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/SafeSymbol.h"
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
