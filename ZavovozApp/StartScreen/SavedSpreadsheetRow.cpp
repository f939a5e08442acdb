#include "StartScreen/SavedSpreadsheetRow.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Chips/SheetBadge.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr ColorToken systemOrange = ColorToken::fixed(0xFF9500);
// The theme's icon font, larger than a 28-point tile gives its symbol by itself.
constexpr qreal iconFontSize = 16;

// The row summary as one button: every pixel of its rectangle takes the click, its children
// only draw.
class RowSummaryButton final : public QAbstractButton {
public:
    explicit RowSummaryButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint().expandedTo({ 0, 44 }) : QSize(0, 44); }
    QSize minimumSizeHint() const override
    {
        return layout() ? layout()->minimumSize().expandedTo({ 0, 44 }) : QSize(0, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override { }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

} // namespace

SavedSpreadsheetRow::SavedSpreadsheetRow(StartScreenItem item, bool isOpening, bool isOpenDisabled,
    ItemAction openAction, ItemAction deleteAction, ItemAction retryAction, QWidget* parent)
    : QWidget(parent)
    , m_item(std::move(item))
    , m_isOpening(isOpening)
    , m_isOpenDisabled(isOpenDisabled)
    , m_openAction(std::move(openAction))
    , m_deleteAction(std::move(deleteAction))
    , m_retryAction(std::move(retryAction))
{
    setAttribute(Qt::WA_Hover);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    layout->addWidget(makeSummary(), 1);

    if (offersRetry(m_item)) {
        auto* retry = new SheetButton(SheetButtonVariant::plain, QStringLiteral("Retry"), this);
        retry->setObjectName(QStringLiteral("start-screen-retry-save-") + m_item.id);
        connect(retry, &SheetButton::clicked, this, [this] {
            if (m_retryAction)
                m_retryAction(m_item);
        });
        layout->addWidget(retry, 0, Qt::AlignVCenter);
    }

    if (offersDelete(m_item, m_isOpening)) {
        m_deleteButton = new SheetButton(SheetButtonVariant::icon, QString(), this);
        m_deleteButton->setSymbol(QStringLiteral("trash"));
        m_deleteButton->setObjectName(QStringLiteral("start-screen-delete-project-") + m_item.id);
        m_deleteButton->setAccessibleName(QStringLiteral("Delete project"));
        m_deleteButton->setToolTip(QStringLiteral("Delete project and data"));
        // Hidden, the button keeps its place: the row does not shift under the pointer.
        QSizePolicy policy = m_deleteButton->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_deleteButton->setSizePolicy(policy);
        connect(m_deleteButton, &SheetButton::clicked, this, [this] {
            if (isDeleteButtonActive() && m_deleteAction)
                m_deleteAction(m_item);
        });
        layout->addWidget(m_deleteButton, 0, Qt::AlignVCenter);
        updateDeleteButton();
    }
    Appearance::repaintOnChange(this);
}

QWidget* SavedSpreadsheetRow::makeSummary()
{
    auto* summary = new RowSummaryButton(this);
    summary->setObjectName(QStringLiteral("start-screen-project-row-") + m_item.id);
    summary->setToolTip(m_item.title);
    summary->setAccessibleName(m_item.title);
    summary->setEnabled(!m_isOpenDisabled);
    connect(summary, &QAbstractButton::clicked, this, [this] {
        if (!m_isOpenDisabled && m_openAction)
            m_openAction(m_item);
    });

    auto* layout = new QHBoxLayout(summary);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* icon = new SheetIconTile(QStringLiteral("tablecells"), QString(), DesignTokens::textPrimary,
        DesignTokens::secondaryBackground, 28, 4, summary);
    icon->setSymbolSize(iconFontSize);
    icon->setFixedSize(28, 28);
    layout->addWidget(icon, 0, Qt::AlignVCenter);

    auto* text = new QWidget(summary);
    auto* textLayout = new QVBoxLayout(text);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->setSpacing(2);
    auto* titleLine = new QHBoxLayout();
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(8);
    auto* title = new SheetElidedLabel(m_item.title, DesignTokens::bodyFont, DesignTokens::textPrimary, text);
    title->setObjectName(QStringLiteral("start-screen-project-title"));
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLine->addWidget(title, 1);
    if (m_item.badge) {
        auto* badge = new SheetBadge(*m_item.badge, SheetBadge::Tone::neutral, DesignTokens::secondaryBackground, text);
        badge->setObjectName(QStringLiteral("start-screen-project-badge"));
        titleLine->addWidget(badge, 0);
    }
    textLayout->addLayout(titleLine);
    auto* subtitle = new SheetElidedLabel(m_item.subtitle, DesignTokens::captionFont, DesignTokens::textTertiary, text);
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    textLayout->addWidget(subtitle);
    layout->addWidget(text, 1, Qt::AlignVCenter);

    if (const auto access = accessBadgeText(m_item.access)) {
        auto* badge = new SheetBadge(*access, SheetBadge::Tone::neutral, DesignTokens::secondaryBackground, summary);
        badge->setObjectName(QStringLiteral("start-screen-access-badge"));
        badge->setAccessibleName(*access);
        layout->addWidget(badge, 0, Qt::AlignVCenter);
    }
    if (QWidget* status = makeStatusArea())
        layout->addWidget(status, 0, Qt::AlignVCenter);

    // The children ignore presses, which therefore reach the button wherever they land; the
    // failed badge keeps its own tooltip.
    return summary;
}

QWidget* SavedSpreadsheetRow::makeStatusArea()
{
    if (m_isOpening) {
        auto* frame = new QWidget(this);
        frame->setObjectName(QStringLiteral("start-screen-opening-indicator"));
        frame->setFixedWidth(18);
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SheetProgressSpinner(frame), 0, Qt::AlignCenter);
        return frame;
    }
    if (!m_item.saveStatus)
        return nullptr;
    const CloudProjectSaveStatus& status = *m_item.saveStatus;
    auto* badge = new QWidget(this);
    badge->setObjectName(QStringLiteral("start-screen-save-status"));
    auto* layout = new QHBoxLayout(badge);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    ColorToken textColor = DesignTokens::textTertiary;
    auto addSymbol = [&](const QString& name, ColorToken color) {
        auto* symbol = new SafeSymbol(name, QString(), badge);
        symbol->setColor(color);
        symbol->setGlyphSize(12);
        layout->addWidget(symbol, 0, Qt::AlignVCenter);
    };
    switch (status.kind()) {
    case CloudProjectSaveStatus::Kind::saving:
        layout->addWidget(new SheetProgressSpinner(badge), 0, Qt::AlignVCenter);
        break;
    case CloudProjectSaveStatus::Kind::saved:
        addSymbol(QStringLiteral("checkmark.circle.fill"), DesignTokens::green);
        break;
    case CloudProjectSaveStatus::Kind::failed:
        addSymbol(QStringLiteral("exclamationmark.triangle.fill"), systemOrange);
        textColor = DesignTokens::textSecondary;
        badge->setToolTip(status.message());
        break;
    case CloudProjectSaveStatus::Kind::needsReopen:
        addSymbol(QStringLiteral("arrow.triangle.2.circlepath"), systemOrange);
        textColor = DesignTokens::textSecondary;
        badge->setToolTip(status.message());
        break;
    case CloudProjectSaveStatus::Kind::offlinePaused:
        addSymbol(QStringLiteral("person.crop.circle.badge.exclamationmark"), systemOrange);
        break;
    }
    auto* label = new SheetLabel(saveStatusText(status.kind()), DesignTokens::captionFont, textColor, badge);
    label->setObjectName(QStringLiteral("start-screen-save-status-text"));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    return badge;
}

bool SavedSpreadsheetRow::offersDelete(const StartScreenItem& item, bool isOpening)
{
    return acceptsDeletion(item) && !isOpening;
}

bool SavedSpreadsheetRow::acceptsDeletion(const StartScreenItem& item)
{
    return item.access == StartScreenItem::Access::owner || item.access == StartScreenItem::Access::local;
}

bool SavedSpreadsheetRow::offersRetry(const StartScreenItem& item)
{
    if (!item.saveStatus)
        return false;
    const auto kind = item.saveStatus->kind();
    const bool retryable
        = kind == CloudProjectSaveStatus::Kind::failed || kind == CloudProjectSaveStatus::Kind::offlinePaused;
    const bool mayWrite
        = item.access == StartScreenItem::Access::owner || item.access == StartScreenItem::Access::editor;
    return retryable && mayWrite;
}

std::optional<QString> SavedSpreadsheetRow::accessBadgeText(StartScreenItem::Access access)
{
    switch (access) {
    case StartScreenItem::Access::editor:
        return QStringLiteral("Can edit");
    case StartScreenItem::Access::viewer:
        return QStringLiteral("Can view");
    case StartScreenItem::Access::owner:
    case StartScreenItem::Access::local:
    case StartScreenItem::Access::cachedCloud:
        break;
    }
    return std::nullopt;
}

QString SavedSpreadsheetRow::saveStatusText(CloudProjectSaveStatus::Kind kind)
{
    switch (kind) {
    case CloudProjectSaveStatus::Kind::saving:
        return QStringLiteral("Saving\u2026");
    case CloudProjectSaveStatus::Kind::saved:
        return QStringLiteral("Saved");
    case CloudProjectSaveStatus::Kind::failed:
        return QStringLiteral("Couldn\u2019t save");
    case CloudProjectSaveStatus::Kind::needsReopen:
        return QStringLiteral("Reopen to merge");
    case CloudProjectSaveStatus::Kind::offlinePaused:
        return QStringLiteral("Sign in to save");
    }
    return {};
}

bool SavedSpreadsheetRow::isDeleteButtonActive() const { return m_deleteButton && m_isHovered && !m_isOpenDisabled; }

void SavedSpreadsheetRow::updateDeleteButton()
{
    if (m_deleteButton)
        m_deleteButton->setVisible(isDeleteButtonActive());
}

void SavedSpreadsheetRow::setHovered(bool hovered)
{
    if (m_isHovered == hovered)
        return;
    m_isHovered = hovered;
    updateDeleteButton();
    update();
}

void SavedSpreadsheetRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void SavedSpreadsheetRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void SavedSpreadsheetRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorToken fill = m_isHovered || m_isOpening ? DesignTokens::hoverFill : DesignTokens::appBackground;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, fill.resolved());
}

} // namespace zavovoz
