#include "AutomationsWorkspace/AutomationEmptyStateView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr qreal rowRadius = 6;

// A starter's row: a plain button on the panel chrome, without a hover look.
class StarterRow : public QAbstractButton {
public:
    StarterRow(AutomationStarterTemplate starter, QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("automation-starter-row"));
        setCursor(Qt::PointingHandCursor);
        const QString title = AutomationEmptyStateView::rowTitle(starter);
        setAccessibleName(QStringLiteral("Create automation: ") + title);
        Appearance::repaintOnChange(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        auto* tile = new SheetIconTile(AutomationEmptyStateView::symbol(starter), QString(), DesignTokens::plumDeep,
            DesignTokens::secondaryBackground, 28, 6, this);
        tile->setFixedSize(28, 28);
        row->addWidget(tile);
        auto* label = new SheetLabel(title, DesignTokens::bodyFont, DesignTokens::textPrimary, this);
        label->setWordWrap(true);
        row->addWidget(label, 1);
        row->addSpacing(12);
        auto* arrow = new SafeSymbol(QStringLiteral("arrow.right"), QString(), this);
        arrow->setGlyphSize(12);
        arrow->setColor(DesignTokens::textTertiary);
        row->addWidget(arrow);
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitShapes::fillAndStroke(painter, QRectF(rect()), rowRadius, DesignTokens::appBackground.resolved(),
            DesignTokens::border.resolved());
    }
    bool hitButton(const QPoint& pos) const override
    {
        return KitShapes::roundedRect(QRectF(rect()), rowRadius).contains(QPointF(pos) + QPointF(0.5, 0.5));
    }
};

} // namespace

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

AutomationEmptyStateView::AutomationEmptyStateView(std::function<void()> createAction,
    std::function<void(AutomationStarterTemplate)> createFromTemplate, QWidget* parent)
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
    block->setMaximumWidth(choicesMaximumWidth);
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
                                               "an example, or build your own."),
        DesignTokens::captionFont, DesignTokens::textSecondary, block);
    text->setObjectName(QStringLiteral("automation-empty-state-text"));
    text->setWordWrap(true);
    header->addWidget(text);
    column->addLayout(header);

    auto* choices = new QVBoxLayout;
    choices->setSpacing(8);
    for (const AutomationStarterTemplate starter : starterTemplates()) {
        auto* row = new StarterRow(starter, block);
        connect(row, &QAbstractButton::clicked, this, [createFromTemplate, starter] { createFromTemplate(starter); });
        choices->addWidget(row);
    }
    column->addLayout(choices);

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
