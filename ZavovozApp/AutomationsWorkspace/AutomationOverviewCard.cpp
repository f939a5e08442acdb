#include "AutomationsWorkspace/AutomationOverviewCard.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/Controls/SheetDashedAddButton.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HoverAnimation.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr qreal cardRadius = 8;
constexpr int cornerButtonSide = 32;
constexpr int cornerPadding = 16;

SheetLabel* labelColumn(const QString& text, QWidget* parent)
{
    auto* label = new SheetLabel(text, DesignTokens::captionFont, DesignTokens::textSecondary, parent);
    label->setObjectName(QStringLiteral("automation-flow-row-label"));
    label->setFixedWidth(AutomationOverviewCard::labelColumnWidth);
    label->setContentsMargins(0, 12, 0, 0);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The card's clickable face: its fill follows selection, then the pointer over the whole card.
class CardSurface : public QAbstractButton {
public:
    CardSurface(bool selected, const HoverAnimation& hover, QWidget* parent)
        : QAbstractButton(parent)
        , m_selected(selected)
        , m_hover(hover)
    {
        setCursor(Qt::PointingHandCursor);
        setMaximumWidth(AutomationOverviewCard::maximumCardWidth);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        Appearance::repaintOnChange(this);
    }

    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout() ? layout()->totalHeightForWidth(width) : -1; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const qreal hover = m_hover.progress();
        const QColor fill = m_selected
            ? DesignTokens::pressedFill.resolved()
            : mixColors(DesignTokens::appBackground.resolved(), DesignTokens::hoverFill.resolved(), hover);
        const QColor stroke = m_selected
            ? DesignTokens::borderStrong.resolved()
            : mixColors(DesignTokens::controlBorder.resolved(), DesignTokens::borderStrong.resolved(), hover);
        KitShapes::fillAndStroke(painter, QRectF(rect()), cardRadius, fill, stroke);
    }
    bool hitButton(const QPoint& pos) const override
    {
        return KitShapes::roundedRectHolds(QRectF(rect()), cardRadius, pos);
    }

private:
    bool m_selected;
    const HoverAnimation& m_hover;
};

// The outline of an add-step row while its editor is open.
class SelectionOutline : public QWidget {
public:
    SelectionOutline(bool selected, QWidget* parent)
        : QWidget(parent)
        , m_selected(selected)
    {
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_selected)
            return;
        QPainter painter(this);
        KitShapes::fillAndStroke(
            painter, QRectF(rect()), cardRadius, Qt::transparent, DesignTokens::borderStrong.resolved());
    }

private:
    bool m_selected;
};

} // namespace

AutomationOverviewCard::AutomationOverviewCard(const Content& content, std::function<void()> primaryAction,
    std::function<void()> testAction, std::function<void()> deleteAction, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_primaryAction(std::move(primaryAction))
    , m_deleteAction(std::move(deleteAction))
    , m_hover(new HoverAnimation(this, HoverAnimation::Turns::withPointer))
{
    setObjectName(QStringLiteral("automation-overview-card"));
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(labelColumn(content.label, this), 0, Qt::AlignTop);

    m_card = new CardSurface(content.isSelected, *m_hover, this);
    m_card->setObjectName(QStringLiteral("automation-overview-card-button"));
    m_card->setAccessibleName(content.label + QStringLiteral(", ") + content.title);
    m_card->setAccessibleDescription(content.detail);
    QHBoxLayout* face = makeFace();
    connect(m_card, &QAbstractButton::clicked, this, [this] {
        if (m_primaryAction)
            m_primaryAction();
    });

    makeCorner(std::move(testAction));
    m_corner->adjustSize();
    // The summary never runs under the corner's buttons.
    face->setContentsMargins(16, 16, std::max(16 + 48, m_corner->sizeHint().width() + 2 * cornerPadding), 16);

    row->addWidget(m_card, 1, Qt::AlignTop);
    row->addStretch(0);
    m_corner->raise();
}

// The card's symbol tile, title and detail.
QHBoxLayout* AutomationOverviewCard::makeFace()
{
    auto* face = new QHBoxLayout(m_card);
    face->setSpacing(12);
    auto* tile = new SheetIconTile(
        m_content.systemImage, QString(), DesignTokens::plumDeep, DesignTokens::secondaryBackground, 34, 6, m_card);
    tile->setFixedSize(34, 34);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    face->addWidget(tile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new SheetLabel(m_content.title, DesignTokens::bodyFont, DesignTokens::textPrimary, m_card);
    title->setObjectName(QStringLiteral("automation-overview-card-title"));
    m_detail = new SheetLabel(m_content.detail, DesignTokens::captionFont, DesignTokens::textTertiary, m_card);
    m_detail->setObjectName(QStringLiteral("automation-overview-card-detail"));
    m_detail->setWordWrap(true);
    for (QWidget* text : { static_cast<QWidget*>(title), static_cast<QWidget*>(m_detail) }) {
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(text);
    }
    face->addLayout(texts, 1);
    return face;
}

// Test (when the step can be tested) and the options menu, over the card's top right corner.
void AutomationOverviewCard::makeCorner(std::function<void()> testAction)
{
    m_corner = new QWidget(this);
    auto* corner = new QHBoxLayout(m_corner);
    corner->setContentsMargins(0, 0, 0, 0);
    corner->setSpacing(4);
    if (testAction) {
        const bool testing = m_content.isTesting;
        m_test = new SheetButton(SheetButtonVariant::icon, QString(), m_corner);
        m_test->setObjectName(QStringLiteral("automation-overview-card-test"));
        m_test->setFixedSize(cornerButtonSide, cornerButtonSide);
        m_test->setEnabled(!m_content.isTestDisabled && !testing);
        m_test->setToolTip(testing ? QStringLiteral("Running action test.") : m_content.testHelp);
        m_test->setAccessibleDescription(m_test->toolTip());
        m_test->setAccessibleName(QStringLiteral("Test ") + m_content.label.toLower());
        if (testing) {
            m_spinner = new SheetProgressSpinner(m_test);
            auto* centre = new QHBoxLayout(m_test);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(m_spinner, 0, Qt::AlignCenter);
        } else {
            m_test->setSymbol(QStringLiteral("play.fill"));
        }
        connect(m_test, &QAbstractButton::clicked, this, std::move(testAction));
        corner->addWidget(m_test);
    }
    m_options = new SheetButton(SheetButtonVariant::icon, QString(), m_corner);
    m_options->setObjectName(QStringLiteral("automation-overview-card-options"));
    m_options->setSymbol(QStringLiteral("ellipsis"));
    m_options->setFixedSize(cornerButtonSide, cornerButtonSide);
    m_options->setAccessibleName(m_content.label + QStringLiteral(" actions"));
    connect(m_options, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeOptionsMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_options->mapToGlobal(QPoint(0, m_options->height())));
    });
    corner->addWidget(m_options);
}

QMenu* AutomationOverviewCard::makeOptionsMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("automation-overview-card-menu"));
    const QString symbol
        = m_content.primaryTitle == QStringLiteral("Add") ? QStringLiteral("plus") : QStringLiteral("pencil");
    QAction* primary = menu->addAction(menuSymbolIcon(symbol), m_content.primaryTitle);
    primary->setData(symbol);
    // On the next turn: the flow rebuilds its cards, this one and its menu among them.
    NextTurn::onTriggered(primary, this, [this] {
        if (m_primaryAction)
            m_primaryAction();
    });
    if (m_deleteAction) {
        QAction* remove = menu->addAction(menuSymbolIcon(u"trash"), QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("automation-overview-card-delete"));
        remove->setData(QStringLiteral("trash"));
        NextTurn::onTriggered(remove, this, [this] { m_deleteAction(); });
    }
    return menu;
}

void AutomationOverviewCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCorner();
}

bool AutomationOverviewCard::isHovered() const { return m_hover->isOn(); }

void AutomationOverviewCard::placeCorner()
{
    const QSize size = m_corner->sizeHint();
    const QRect card = m_card->geometry();
    m_corner->setGeometry(
        card.right() + 1 - cornerPadding - size.width(), card.top() + cornerPadding, size.width(), size.height());
}

// --- the add-step row ---

AutomationAddStepRow::AutomationAddStepRow(
    const QString& label, const QString& title, bool isSelected, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_selected(isSelected)
{
    setObjectName(QStringLiteral("automation-add-step-row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(labelColumn(label, this), 0, Qt::AlignTop);
    auto* outline = new SelectionOutline(isSelected, this);
    outline->setMaximumWidth(AutomationOverviewCard::maximumCardWidth);
    auto* inside = new QVBoxLayout(outline);
    inside->setContentsMargins(0, 0, 0, 0);
    m_button = new SheetDashedAddButton(title, DesignTokens::bodyFont, outline);
    m_button->setObjectName(QStringLiteral("automation-add-step-button"));
    inside->addWidget(m_button);
    row->addWidget(outline, 1, Qt::AlignTop);
    row->addStretch(0);
    connect(m_button, &QAbstractButton::clicked, this, std::move(action));
}

} // namespace zavovoz
