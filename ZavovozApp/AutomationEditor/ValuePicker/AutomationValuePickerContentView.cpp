#include "AutomationEditor/ValuePicker/AutomationValuePickerContentView.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/ScrollingColumn.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace zavovoz {

namespace {

constexpr int pickerPreviewWidth = 124;
constexpr qreal pickerRowRadius = 4;
constexpr int pickerListInset = 4;

void pickerPassPointer(QWidget* widget) { widget->setAttribute(Qt::WA_TransparentForMouseEvents); }

} // namespace

AutomationValuePickerHeader::AutomationValuePickerHeader(QWidget* parent)
    : QWidget(parent)
    , m_back(new SheetButton(SheetButtonVariant::icon))
    , m_title(new SheetLabel(QString(), DesignTokens::bodyFont, DesignTokens::textPrimary))
{
    setObjectName(QStringLiteral("value-picker-header"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    m_back->setSymbol(QStringLiteral("chevron.left"));
    m_back->setObjectName(QStringLiteral("value-picker-back"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_back->setToolTip(QStringLiteral("Back"));
    connect(m_back, &SheetButton::clicked, this, &AutomationValuePickerHeader::goBack);
    row->addWidget(m_back);
    m_title->setObjectName(QStringLiteral("value-picker-title"));
    row->addWidget(m_title);
    row->addStretch(1);
}

void AutomationValuePickerHeader::showLevel(const QString& title, bool canGoBack)
{
    m_title->setText(title);
    m_back->setVisible(canGoBack);
}

QString AutomationValuePickerHeader::title() const { return m_title->text(); }

AutomationValuePickerRow::AutomationValuePickerRow(AutomationValuePickerNode node, QWidget* parent)
    : HoverButton(parent)
    , m_node(std::move(node))
{
    setObjectName(QStringLiteral("value-picker-row"));
    setEnabled(!m_node.isDisabled);
    setCursor(m_node.isDisabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const bool disabled = m_node.isDisabled;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 7, 8, 7);
    row->setSpacing(8);

    auto* icon = new SafeSymbol(m_node.systemImage, m_node.fallbackSystemImage);
    icon->setGlyphSize(16);
    icon->setColor(disabled ? DesignTokens::textTertiary : DesignTokens::textSecondary);
    icon->setFixedWidth(20);
    pickerPassPointer(icon);
    row->addWidget(icon, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new SheetElidedLabel(
        m_node.title, DesignTokens::bodyFont, disabled ? DesignTokens::textTertiary : DesignTokens::textPrimary);
    title->setObjectName(QStringLiteral("value-picker-row-title"));
    pickerPassPointer(title);
    texts->addWidget(title);
    if (m_node.subtitle) {
        auto* subtitle = new SheetElidedLabel(*m_node.subtitle, DesignTokens::captionFont, DesignTokens::textTertiary);
        subtitle->setObjectName(QStringLiteral("value-picker-row-subtitle"));
        pickerPassPointer(subtitle);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    row->addSpacing(8);
    if (m_node.preview && !m_node.preview->isEmpty()) {
        auto* preview = new SheetElidedLabel(*m_node.preview, DesignTokens::captionFont,
            disabled ? DesignTokens::textTertiary : DesignTokens::textSecondary);
        preview->setObjectName(QStringLiteral("value-picker-row-preview"));
        preview->setMaximumWidth(pickerPreviewWidth);
        pickerPassPointer(preview);
        row->addWidget(preview, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
    if (!m_node.children.isEmpty() && !disabled) {
        auto* chevron = new SafeSymbol(QStringLiteral("chevron.right"), QStringLiteral("chevron.right"));
        chevron->setObjectName(QStringLiteral("value-picker-row-chevron"));
        chevron->setGlyphSize(12);
        chevron->setColor(DesignTokens::textTertiary);
        pickerPassPointer(chevron);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
    }
    setToolTip(m_node.helpText());
    setAccessibleName(m_node.helpText());
}

void AutomationValuePickerRow::paintEvent(QPaintEvent*)
{
    if (!isEnabled() || hoverProgress() <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(KitShapes::roundedRect(QRectF(rect()), pickerRowRadius),
        DesignTokens::hoverFill.withOpacity(hoverProgress()).resolved());
}

// The hover fill's rounded rectangle is the row's click shape: its cut corners take no click.
bool AutomationValuePickerRow::hitButton(const QPoint& pos) const
{
    return KitShapes::roundedRectHolds(QRectF(rect()), pickerRowRadius, pos);
}

AutomationValuePickerContentView::AutomationValuePickerContentView(
    AutomationValuePickerContent content, QWidget* parent)
    : QWidget(parent)
    , m_content(std::move(content))
    , m_header(new AutomationValuePickerHeader)
    , m_search(new QLineEdit)
    , m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("value-picker"));
    setFixedSize(width, height);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_header);
    connect(m_header, &AutomationValuePickerHeader::goBack, this, [this] {
        m_content.goBack();
        rebuild();
    });

    auto* chrome = new SheetInputContainerChrome(SheetFieldSize::compact);
    chrome->setFill(DesignTokens::appBackground);
    m_search->setObjectName(QStringLiteral("value-picker-search"));
    m_search->setPlaceholderText(QStringLiteral("Search values"));
    m_search->setAccessibleName(QStringLiteral("Search values"));
    m_search->setText(m_content.searchText());
    // The text keeps 8 points clear of the box's trailing room; the box gives the leading 8.
    m_search->setContentsMargins(0, 0, 8, 0);
    chrome->addWidget(m_search, 1);
    auto* searchRow = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(8, 0, 8, 8);
    searchLayout->addWidget(chrome);
    stack->addWidget(searchRow);
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_content.setSearchText(text);
        rebuild();
    });
    stack->addWidget(new HairlineDivider);

    m_list = ScrollingColumn::install(*m_scroll, QMargins(), 0);
    stack->addWidget(m_scroll, 1);
    Appearance::repaintOnChange(this);
    rebuild();
}

QPoint AutomationValuePickerContentView::windowPosition(const QRect& anchor, const QSize& size, const QScreen* screen)
{
    QPoint topLeft(anchor.left(), anchor.bottom() + 1);
    if (!screen)
        return topLeft;
    const QRect room = screen->availableGeometry();
    if (topLeft.y() + size.height() > room.bottom() && anchor.top() - size.height() >= room.top())
        topLeft.setY(anchor.top() - size.height());
    topLeft.setX(std::clamp(topLeft.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    return topLeft;
}

void AutomationValuePickerContentView::reset(AutomationValuePickerContent content)
{
    m_content = std::move(content);
    const QSignalBlocker blocker(m_search);
    m_search->setText(m_content.searchText());
    rebuild();
}

AutomationValuePickerRow* AutomationValuePickerContentView::row(const QString& title) const
{
    for (AutomationValuePickerRow* shown : m_rows)
        if (shown->node().title == title)
            return shown;
    return nullptr;
}

void AutomationValuePickerContentView::choose(const AutomationValuePickerNode& node)
{
    if (const auto selection = m_content.choose(node)) {
        emit selected(*selection);
        return;
    }
    const QSignalBlocker blocker(m_search);
    m_search->setText(m_content.searchText());
    rebuild();
}

void AutomationValuePickerContentView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
    // Shown in a window of its own without a frame: an outline sets it off what lies beneath.
    painter.setPen(DesignTokens::border.resolved());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void AutomationValuePickerContentView::rebuild()
{
    // A row's own click can lead here, so the old rows go on the next turn.
    LayoutClearing::clear(*m_list, LayoutClearing::Widgets::deleteLater);
    m_rows.clear();
    m_empty = nullptr;
    m_header->showLevel(m_content.title(), m_content.canGoBack());
    const QList<AutomationValuePickerNode> nodes = m_content.visibleNodes();
    // The rows are inset; the empty text takes the area's own 12-point inset alone.
    const int inset = nodes.isEmpty() ? 0 : pickerListInset;
    m_list->setContentsMargins(inset, inset, inset, inset);
    if (nodes.isEmpty()) {
        m_empty = new SheetLabel(
            QStringLiteral("No matching values"), DesignTokens::captionFont, DesignTokens::textTertiary);
        m_empty->setObjectName(QStringLiteral("value-picker-empty"));
        m_empty->setContentsMargins(12, 12, 12, 12);
        m_list->addWidget(m_empty);
    }
    for (const AutomationValuePickerNode& node : nodes) {
        auto* shown = new AutomationValuePickerRow(node);
        connect(shown, &AutomationValuePickerRow::clicked, this, [this, shown] { choose(shown->node()); });
        m_rows.append(shown);
        m_list->addWidget(shown);
    }
    m_list->addStretch(1);
    m_scroll->verticalScrollBar()->setValue(0);
}

} // namespace zavovoz
