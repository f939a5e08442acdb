#include "AutomationsWorkspace/AutomationEmptyStateView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/ZadMark.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

namespace zavovoz {

namespace {

constexpr qreal rowRadius = 6;

// A starter's row: its symbol's tile and title, without a hover look.
class StarterRow : public AutomationEmptyStateRow {
public:
    StarterRow(AutomationStarterTemplate starter, QWidget* parent)
        : AutomationEmptyStateRow(tile(starter), title(starter), HoverTurns::byOwner, parent)
    {
        setObjectName(QStringLiteral("automation-starter-row"));
        setAccessibleName(QStringLiteral("Create automation: ") + AutomationEmptyStateView::rowTitle(starter));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        paintChrome(DesignTokens::appBackground.resolved(), DesignTokens::border.resolved());
    }

private:
    static QWidget* tile(AutomationStarterTemplate starter)
    {
        auto* made = new SheetIconTile(AutomationEmptyStateView::symbol(starter), QString(), DesignTokens::plumDeep,
            DesignTokens::secondaryBackground, 28, 6);
        made->setFixedSize(28, 28);
        return made;
    }
    static QWidget* title(AutomationStarterTemplate starter)
    {
        auto* label = new SheetLabel(
            AutomationEmptyStateView::rowTitle(starter), DesignTokens::bodyFont, DesignTokens::textPrimary);
        label->setWordWrap(true);
        return label;
    }
};

// The assistant's mark, 18 points, centred in a 28-point rounded square of the subtle fill.
class ZadMarkTile : public QWidget {
public:
    ZadMarkTile()
    {
        setFixedSize(28, 28);
        Appearance::repaintOnChange(this);
        auto* mark = new ZadMark(DesignTokens::textPrimary, DesignTokens::assistantMark, DesignTokens::white, this);
        mark->setFixedSize(18, 18);
        mark->move(5, 5);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(
            KitShapes::roundedRect(QRectF(rect()), rowRadius), DesignTokens::secondaryBackground.resolved());
    }
};

QWidget* zadTexts()
{
    auto* texts = new QWidget;
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(
        new SheetLabel(QStringLiteral("Build with Zad AI"), DesignTokens::bodyFont, DesignTokens::textPrimary, texts));
    auto* detail = new SheetLabel(QStringLiteral("Describe what should happen and Zad will draft an automation."),
        DesignTokens::captionFont, DesignTokens::textSecondary, texts);
    detail->setWordWrap(true);
    column->addWidget(detail);
    return texts;
}

} // namespace

// --- the rows ---

AutomationEmptyStateRow::AutomationEmptyStateRow(QWidget* leading, QWidget* texts, HoverTurns turns, QWidget* parent)
    : HoverButton(parent, turns)
{
    setCursor(Qt::PointingHandCursor);
    Appearance::repaintOnChange(this);
    // A button is fixed to its one-line height; this one grows as its wrapped texts do.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    leading->setParent(this);
    row->addWidget(leading);
    texts->setParent(this);
    row->addWidget(texts, 1);
    row->addSpacing(12);
    m_arrow = new SafeSymbol(QStringLiteral("arrow.right"), QString(), this);
    m_arrow->setGlyphSize(12);
    m_arrow->setColor(DesignTokens::textTertiary);
    row->addWidget(m_arrow);
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AutomationEmptyStateRow::sizeHint() const { return layout()->sizeHint(); }

QSize AutomationEmptyStateRow::minimumSizeHint() const { return layout()->minimumSize(); }

bool AutomationEmptyStateRow::hitButton(const QPoint& pos) const
{
    return KitShapes::roundedRectHolds(QRectF(rect()), rowRadius, pos);
}

void AutomationEmptyStateRow::paintChrome(const QColor& fill, const QColor& outline)
{
    QPainter painter(this);
    KitShapes::fillAndStroke(painter, QRectF(rect()), rowRadius, fill, outline);
}

AutomationEmptyStateZadRow::AutomationEmptyStateZadRow(QWidget* parent)
    : AutomationEmptyStateRow(new ZadMarkTile, zadTexts(), HoverTurns::withPointer, parent)
{
    setObjectName(QStringLiteral("automation-empty-state-zad-row"));
    setToolTip(QStringLiteral("Build an automation with Zad AI"));
    setAccessibleName(QStringLiteral("Build with Zad AI"));
    setAccessibleDescription(QStringLiteral("Opens Zad to draft an automation from your description."));
}

QColor AutomationEmptyStateZadRow::currentFill() const
{
    return mixColors(DesignTokens::appBackground.resolved(), DesignTokens::hoverFill.resolved(), hoverProgress());
}

QColor AutomationEmptyStateZadRow::currentOutline() const
{
    return mixColors(DesignTokens::border.resolved(), DesignTokens::borderStrong.resolved(), hoverProgress());
}

void AutomationEmptyStateZadRow::paintEvent(QPaintEvent*)
{
    paintChrome(currentFill(), currentOutline());
    // Every step of the hover repaints the row: the arrow's colour follows the same easing.
    const ColorToken color = mixedOpaqueToken(DesignTokens::textTertiary, DesignTokens::textPrimary, hoverProgress());
    if (!(arrow()->color() == color))
        arrow()->setColor(color);
}

// --- the view ---

const QList<AutomationStarterTemplate>& AutomationEmptyStateView::starterTemplates()
{
    static const QList<AutomationStarterTemplate> starters { AutomationStarterTemplate::notifyOnNewRecord,
        AutomationStarterTemplate::updateFieldOnChange, AutomationStarterTemplate::dailyConditionCheck };
    return starters;
}

QString AutomationEmptyStateView::rowTitle(AutomationStarterTemplate starter)
{
    switch (starter) {
    case AutomationStarterTemplate::notifyOnNewRecord:
        return QStringLiteral("When a record is created, send a notification");
    case AutomationStarterTemplate::updateFieldOnChange:
        return QStringLiteral("When a record changes, update a field");
    case AutomationStarterTemplate::dailyConditionCheck:
        return QStringLiteral("Every day, check matching records");
    }
    return {};
}

QString AutomationEmptyStateView::symbol(AutomationStarterTemplate starter)
{
    switch (starter) {
    case AutomationStarterTemplate::notifyOnNewRecord:
        return QStringLiteral("bell");
    case AutomationStarterTemplate::updateFieldOnChange:
        return QStringLiteral("pencil");
    case AutomationStarterTemplate::dailyConditionCheck:
        return QStringLiteral("clock");
    }
    return {};
}

AutomationEmptyStateView::AutomationEmptyStateView(std::function<void()> openZadAction,
    std::function<void()> createAction, std::function<void(AutomationStarterTemplate)> createFromTemplate,
    QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("automation-empty-state"));
    Appearance::repaintOnChange(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto* centring = new QHBoxLayout;
    centring->addStretch(1);
    auto* block = new QWidget(this);
    block->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centring->addWidget(block, 100);
    centring->addStretch(1);
    outer->addLayout(centring);
    outer->addStretch(1);

    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    auto* header = new QVBoxLayout;
    header->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    auto* tile = new SheetIconTile(
        QStringLiteral("bolt"), QString(), DesignTokens::plumDeep, DesignTokens::secondaryBackground, 34, 6, block);
    tile->setFixedSize(34, 34);
    titleRow->addWidget(tile);
    auto* title = new SheetLabel(
        QStringLiteral("Automate this project"), DesignTokens::sectionTitleFont, DesignTokens::textPrimary, block);
    title->setObjectName(QStringLiteral("automation-empty-state-title"));
    titleRow->addWidget(title, 1);
    header->addLayout(titleRow);
    auto* text = new SheetLabel(QStringLiteral("An automation follows one rule: when this happens, do this. Start with "
                                               "Zad AI, use an example, or build your own."),
        DesignTokens::captionFont, DesignTokens::textSecondary, block);
    text->setObjectName(QStringLiteral("automation-empty-state-text"));
    text->setWordWrap(true);
    header->addWidget(text);
    column->addLayout(header);
    // The header text takes the width it needs on one line where the window has it, the
    // choices at most their own; the block is as wide as the wider of them, and centred.
    const int textWidth = qCeil(QFontMetricsF(text->font()).horizontalAdvance(text->text())) + 1;
    block->setMaximumWidth(std::max(choicesMaximumWidth, textWidth));

    auto* choicesColumn = new QWidget(block);
    choicesColumn->setObjectName(QStringLiteral("automation-empty-state-choices"));
    choicesColumn->setMaximumWidth(choicesMaximumWidth);
    auto* choices = new QVBoxLayout(choicesColumn);
    choices->setContentsMargins(0, 0, 0, 0);
    choices->setSpacing(8);
    m_zad = new AutomationEmptyStateZadRow(block);
    connect(m_zad, &QAbstractButton::clicked, this, std::move(openZadAction));
    choices->addWidget(m_zad);
    for (const AutomationStarterTemplate starter : starterTemplates()) {
        auto* row = new StarterRow(starter, block);
        connect(row, &QAbstractButton::clicked, this, [createFromTemplate, starter] { createFromTemplate(starter); });
        choices->addWidget(row);
    }
    // In a row of its own, so that its wrapped texts are measured at its own width.
    auto* choicesRow = new QHBoxLayout;
    choicesRow->setContentsMargins(0, 0, 0, 0);
    choicesRow->addWidget(choicesColumn, 1);
    choicesRow->addStretch(0);
    column->addLayout(choicesRow);

    m_create = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Create your own"), block);
    m_create->setObjectName(QStringLiteral("automation-create-your-own"));
    m_create->setSymbol(QStringLiteral("plus"));
    m_create->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_create, &QAbstractButton::clicked, this, std::move(createAction));
    column->addWidget(m_create, 0, Qt::AlignLeft);
}

QList<QAbstractButton*> AutomationEmptyStateView::templateRows() const
{
    QList<QAbstractButton*> rows;
    for (QAbstractButton* button : findChildren<QAbstractButton*>(QStringLiteral("automation-starter-row")))
        rows.append(button);
    return rows;
}

void AutomationEmptyStateView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
