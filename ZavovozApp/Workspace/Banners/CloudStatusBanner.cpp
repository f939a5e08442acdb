#include "Workspace/Banners/CloudStatusBanner.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace zavovoz {
namespace {

constexpr int sideInset = 16;
constexpr int verticalInset = 12;
constexpr int spacing = 12;
constexpr int minimumGap = 16;

// The width a label needs for its text on one line.
int oneLineWidth(const SheetLabel* label)
{
    return label ? label->fontMetrics().horizontalAdvance(label->text()) + 2 : 0;
}

} // namespace

CloudStatusBanner::CloudStatusBanner(const QString& identifier, const QString& symbol, ColorToken symbolColor,
    const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
{
    setObjectName(identifier);
    setAccessibleName(identifier);

    // The panel lays out its content widget; the arrangement is the content's own layout.
    auto* panel = new QWidget;

    m_message = new QWidget(panel);
    auto* message = new QHBoxLayout(m_message);
    message->setContentsMargins(0, 0, 0, 0);
    message->setSpacing(spacing);
    auto* icon = new SafeSymbol(symbol, QStringLiteral("exclamationmark.triangle"), m_message);
    icon->setGlyphSize(15);
    icon->setColor(symbolColor);
    icon->setFixedSize(20, 20);
    message->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    m_title = new SheetLabel(title, DesignTokens::bodyFont, DesignTokens::textPrimary, m_message);
    m_title->setObjectName(QStringLiteral("banner-title"));
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    if (!detail.isEmpty()) {
        m_detail = new SheetLabel(detail, DesignTokens::captionFont, DesignTokens::textSecondary, m_message);
        m_detail->setObjectName(QStringLiteral("banner-detail"));
        m_detail->setWordWrap(true);
        texts->addWidget(m_detail);
    }
    message->addLayout(texts, 1);

    m_buttonRow = new QWidget(panel);
    m_buttonRow->setObjectName(QStringLiteral("banner-buttons"));
    m_buttons = new QHBoxLayout(m_buttonRow);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(8);
    m_buttons->addStretch(1);

    m_gap = new QWidget(panel);
    m_gap->setFixedWidth(minimumGap);
    m_content = new QBoxLayout(QBoxLayout::TopToBottom, panel);
    m_content->setContentsMargins(sideInset, verticalInset, sideInset, verticalInset);
    m_content->setSpacing(spacing);
    m_content->addWidget(m_message, 1);
    m_content->addWidget(m_gap);
    m_content->addWidget(m_buttonRow);
    m_gap->hide();

    auto* chrome = new SheetPanelChrome(DesignTokens::secondaryBackground, 6, DesignTokens::controlBorder, panel, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(chrome);
}

SheetButton* CloudStatusBanner::addButton(const QString& label, ButtonKind kind, std::function<void()> action)
{
    auto* button = new SheetButton(
        kind == ButtonKind::primary ? SheetButtonVariant::primary : SheetButtonVariant::outline, label, m_buttonRow);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
    addToButtonRow(button);
    return button;
}

void CloudStatusBanner::addToButtonRow(QWidget* widget)
{
    widget->setParent(m_buttonRow);
    m_buttons->addWidget(widget, 0, Qt::AlignVCenter);
    arrange(width());
}

int CloudStatusBanner::wideWidth() const
{
    const int text = std::max(oneLineWidth(m_title), oneLineWidth(m_detail));
    const int buttons = m_buttonRow->sizeHint().width();
    return 2 * sideInset + 20 + spacing + text + spacing + minimumGap + spacing + buttons;
}

void CloudStatusBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void CloudStatusBanner::arrange(int width)
{
    const Arrangement wanted = width >= wideWidth() ? Arrangement::wide : Arrangement::narrow;
    if (wanted == m_arrangement)
        return;
    m_arrangement = wanted;
    const bool wide = wanted == Arrangement::wide;
    m_content->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_content->setAlignment(m_message, wide ? Qt::AlignVCenter : Qt::Alignment());
    m_gap->setVisible(wide);
    m_gap->setSizePolicy(wide ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_gap->setMinimumWidth(wide ? minimumGap : 0);
    m_gap->setMaximumWidth(wide ? QWIDGETSIZE_MAX : minimumGap);
    m_content->setStretchFactor(m_message, wide ? 0 : 1);
    m_content->setStretchFactor(m_gap, wide ? 1 : 0);
    m_buttonRow->setSizePolicy(wide ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Wide, the message keeps its one-line width; it only wraps in the narrow arrangement.
    m_message->setMinimumWidth(wide ? 20 + spacing + std::max(oneLineWidth(m_title), oneLineWidth(m_detail)) : 0);
    updateGeometry();
}

} // namespace zavovoz
