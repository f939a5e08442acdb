#include "Workspace/Pickers/SelectOptionRows.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Chips/SheetColorSwatch.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HoverAnimation.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SymbolTable.h"
#include "Workspace/Pickers/SelectOptionColorMenu.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zavovoz {

namespace {

constexpr qreal optionRowMinHeight = 36;
constexpr qreal optionRowHorizontalInset = 8;
constexpr qreal optionRowVerticalInset = 2;
constexpr qreal optionSwatchSize = 12;
constexpr qreal checkSymbolSize = 16;

SafeSymbol* checkSymbol(const QString& name)
{
    auto* symbol = new SafeSymbol(name, QStringLiteral("checkmark"));
    symbol->setColor(DesignTokens::plum);
    symbol->setGlyphSize(checkSymbolSize);
    symbol->setAttribute(Qt::WA_TransparentForMouseEvents);
    return symbol;
}

// The "No selection" swatch: clear, with a 1-point outline.
class SelectOptionEmptySwatch : public QWidget {
public:
    SelectOptionEmptySwatch()
    {
        setFixedSize(int(optionSwatchSize), int(optionSwatchSize));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(DesignTokens::borderStrong.resolved(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

// The create row's button: "Add "<label>"" and a plus, its whole rectangle clickable.
class SelectOptionAddButton : public QAbstractButton {
public:
    SelectOptionAddButton(const QString& label, QWidget* parent)
        : QAbstractButton(parent)
        , m_text(QStringLiteral("Add \"") + label + QLatin1Char('"'))
    {
        setMinimumHeight(SelectOptionCreateRow::minimumHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("select-option-create"));
        Appearance::repaintOnChange(this);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(DesignTokens::bodyFont.font());
        return { metrics.horizontalAdvance(m_text) + 8 + 20, SelectOptionCreateRow::minimumHeight };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr qreal plusSize = 18;
        const QRectF area(rect());
        const QRectF plus(area.right() - plusSize, area.center().y() - plusSize / 2, plusSize, plusSize);
        SymbolTable::paint(painter, plus, u"plus.circle.fill", DesignTokens::plum.resolved(), plusSize);
        painter.setFont(DesignTokens::bodyFont.font());
        painter.setPen(DesignTokens::textPrimary.resolved());
        const QRectF text(area.left(), area.top(), std::max<qreal>(plus.left() - 8 - area.left(), 0), area.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(m_text, Qt::ElideRight, int(text.width())));
    }

private:
    QString m_text;
};

} // namespace

SelectOptionSelectableRow::SelectOptionSelectableRow(
    const SelectOption& option, bool isSelected, bool isMultiple, std::function<void()> action, QWidget* parent)
    : SheetSelectableListRow(option.label, std::nullopt, isSelected, optionRowMinHeight, optionRowHorizontalInset,
        optionRowVerticalInset,
        new SheetColorSwatch(
            DesignTokens::selectOptionChipColor(option.colorID, option.id, option.label), optionSwatchSize),
        isSelected ? checkSymbol(
            isMultiple ? QStringLiteral("checkmark.square.fill") : QStringLiteral("checkmark.circle.fill"))
                   : nullptr,
        parent)
    , m_option(option)
    , m_isMultiple(isMultiple)
{
    setObjectName(QStringLiteral("select-option-row"));
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

SelectOptionEmptyRow::SelectOptionEmptyRow(bool isSelected, std::function<void()> action, QWidget* parent)
    : SheetSelectableListRow(QStringLiteral("No selection"), std::nullopt, isSelected, optionRowMinHeight,
        optionRowHorizontalInset, optionRowVerticalInset, new SelectOptionEmptySwatch,
        isSelected ? checkSymbol(QStringLiteral("checkmark.circle.fill")) : nullptr, parent)
{
    setObjectName(QStringLiteral("select-option-empty-row"));
    setToolTip(QStringLiteral("Clear selection"));
    connect(this, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
}

SelectOptionCreateRow::SelectOptionCreateRow(
    const QString& label, std::optional<SelectOptionColorID> colorID, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_colorMenu(new SelectOptionColorMenu(colorID, std::nullopt, std::nullopt, label, this))
    , m_addButton(new SelectOptionAddButton(label, this))
    , m_hover(new HoverAnimation(this, HoverAnimation::Turns::withPointer))
{
    setObjectName(QStringLiteral("select-option-create-row"));
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    // 8 outside the rounded rectangle, 12 inside it; 2 above and below.
    layout->setContentsMargins(8 + 12, 2, 8 + 12, 2);
    layout->setSpacing(12);
    layout->addWidget(m_colorMenu);
    layout->addWidget(m_addButton, 1);
    const QString tip = QStringLiteral("Add ") + label;
    setToolTip(tip);
    setAccessibleName(tip);
    m_addButton->setAccessibleName(tip);
    connect(m_addButton, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
    connect(m_colorMenu, &SelectOptionColorMenu::colorChosen, this, &SelectOptionCreateRow::colorChosen);
    Appearance::repaintOnChange(this);
}

bool SelectOptionCreateRow::isHovered() const { return m_hover->isOn(); }

void SelectOptionCreateRow::paintEvent(QPaintEvent*)
{
    const qreal progress = m_hover->progress();
    if (progress <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(
        QRectF(rect()).adjusted(8.5, 0.5, -8.5, -0.5), DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    QColor fill = DesignTokens::hoverFill.resolved();
    fill.setAlphaF(fill.alphaF() * progress);
    painter.fillPath(shape, fill);
    QColor outline = DesignTokens::controlBorder.resolved();
    outline.setAlphaF(outline.alphaF() * progress);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(shape);
}

} // namespace zavovoz
