#include "Zad/ZadGenerationProgressView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetProgressBar.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "DesignSystem/SymbolTable.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

int position(ZadProjectStage stage)
{
    for (std::size_t index = 0; index < zadProjectStages.size(); ++index) {
        if (zadProjectStages[index] == stage)
            return int(index);
    }
    return -1;
}

// The state's circle with its symbol.
class StepIcon : public QWidget {
public:
    StepIcon(ZadGenerationStepRow::State state, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
    {
        setFixedSize(22, 23); // one point of room above the circle
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        using State = ZadGenerationStepRow::State;
        ColorToken fill = DesignTokens::secondaryBackground;
        ColorToken symbolColor = DesignTokens::textTertiary;
        QString symbol = QStringLiteral("circle");
        if (m_state == State::active) {
            fill = DesignTokens::brandYellow;
            symbolColor = DesignTokens::onBrand;
            symbol = QStringLiteral("ellipsis");
        } else if (m_state == State::complete) {
            fill = DesignTokens::green.withOpacity(0.16);
            symbolColor = DesignTokens::green;
            symbol = QStringLiteral("checkmark");
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill.resolved());
        const QRectF circle(0, 1, 22, 22);
        painter.drawEllipse(circle);
        SymbolTable::paint(painter, circle, symbol, symbolColor.resolved(), 11);
    }

private:
    ZadGenerationStepRow::State m_state;
};

SheetLabel* wrappingLabel(const QString& text, FontToken font, ColorToken color)
{
    auto* label = new SheetLabel(text, font, color);
    label->setWordWrap(true);
    return label;
}

} // namespace

// --- step row ---

ZadGenerationStepRow::ZadGenerationStepRow(ZadProjectStage stage, State state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
{
    Appearance::repaintOnChange(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    row->addWidget(new StepIcon(state, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(new SheetLabel(zadStageStepTitle(stage), DesignTokens::bodyFont,
        state == State::pending ? DesignTokens::textSecondary : DesignTokens::textPrimary));
    texts->addWidget(wrappingLabel(detail(stage), DesignTokens::captionFont, DesignTokens::textTertiary));
    row->addLayout(texts, 1);
    setAccessibleName(
        zadStageStepTitle(stage) + QStringLiteral(", ") + spokenState(state) + QStringLiteral(", ") + detail(stage));
}

ZadGenerationStepRow::State ZadGenerationStepRow::state(ZadProjectStage row, ZadProjectStage active)
{
    const int rowPosition = position(row);
    const int activePosition = position(active);
    if (rowPosition < 0 || activePosition < 0)
        return State::pending;
    if (rowPosition < activePosition)
        return State::complete;
    return rowPosition == activePosition ? State::active : State::pending;
}

QString ZadGenerationStepRow::detail(ZadProjectStage stage)
{
    switch (stage) {
    case ZadProjectStage::understanding:
        return QStringLiteral("Checking your Cloud access and reading your description.");
    case ZadProjectStage::clarifying:
        return QStringLiteral("Asking for anything Zad needs before it designs your project.");
    case ZadProjectStage::drafting:
        return QStringLiteral("Turning your description into tables, fields, and views.");
    case ZadProjectStage::reviewing:
        return QStringLiteral("Showing you the suggested structure to accept or refine.");
    case ZadProjectStage::building:
        return QStringLiteral("Creating the Cloud project and opening it in the window.");
    }
    return {};
}

QString ZadGenerationStepRow::spokenState(State state)
{
    switch (state) {
    case State::active:
        return QStringLiteral("In progress");
    case State::complete:
        return QStringLiteral("Complete");
    case State::pending:
        break;
    }
    return QStringLiteral("Waiting");
}

void ZadGenerationStepRow::paintEvent(QPaintEvent*)
{
    if (m_state != State::active)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(path, DesignTokens::secondaryBackground.resolved());
}

// --- progress panel ---

int ZadGenerationProgressView::stepNumber(ZadProjectStage stage) { return std::max(0, position(stage)) + 1; }

QString ZadGenerationProgressView::stepText(ZadProjectStage stage)
{
    return QStringLiteral("Step %1 of %2").arg(stepNumber(stage)).arg(zadProjectStages.size());
}

ZadGenerationProgressView::ZadGenerationProgressView(
    ZadProjectStage activeStage, std::function<void()> cancelAction, QWidget* parent)
    : QWidget(parent)
    , m_cancel(new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel")))
    , m_bar(new SheetProgressBar())
{
    setObjectName(QStringLiteral("zad-project-generation-progress"));
    auto* content = new QWidget();
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* heading = new QHBoxLayout();
    heading->setSpacing(12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(new SheetLabel(stepText(activeStage), DesignTokens::captionFont, DesignTokens::textTertiary));
    texts->addWidget(new SheetLabel(zadStageStepTitle(activeStage), DesignTokens::bodyFont, DesignTokens::textPrimary));
    texts->addWidget(wrappingLabel(
        ZadGenerationStepRow::detail(activeStage), DesignTokens::captionFont, DesignTokens::textSecondary));
    heading->addLayout(texts, 1);
    // At least 12 of free space, plus the stack spacing a spacer keeps on its far side.
    heading->addSpacing(12 + 12);
    m_cancel->setSymbol(QStringLiteral("xmark"));
    m_cancel->setToolTip(QStringLiteral("Cancel Zad project creation"));
    m_cancel->setObjectName(QStringLiteral("zad-project-cancel-button"));
    connect(m_cancel, &QAbstractButton::clicked, this, [cancelAction = std::move(cancelAction)] {
        if (cancelAction)
            cancelAction();
    });
    heading->addWidget(m_cancel, 0, Qt::AlignTop);
    column->addLayout(heading);

    m_bar->setTint(DesignTokens::brandYellow);
    m_bar->setShare(double(stepNumber(activeStage)) / double(zadProjectStages.size()));
    m_bar->setAccessibleName(QStringLiteral("Project creation progress"));
    m_bar->setAccessibleDescription(stepText(activeStage));
    column->addWidget(m_bar);

    auto* steps = new QVBoxLayout();
    steps->setSpacing(8);
    for (ZadProjectStage stage : zadProjectStages) {
        auto* row = new ZadGenerationStepRow(stage, ZadGenerationStepRow::state(stage, activeStage));
        m_rows.append(row);
        steps->addWidget(row);
    }
    column->addLayout(steps);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetPanelChrome(DesignTokens::appBackground, 8, DesignTokens::border, content));
}

// --- feedback panel ---

ZadPromptFeedbackView::ZadPromptFeedbackView(const QString& title, const QString& message,
    const std::optional<QString>& context, const QString& actionTitle, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_action(new SheetButton(SheetButtonVariant::outline, actionTitle))
{
    setObjectName(QStringLiteral("zad-project-feedback"));
    auto* content = new QWidget();
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* icon = new SafeSymbol(QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamationmark.triangle"));
    icon->setGlyphSize(16);
    icon->setColor(DesignTokens::textSecondary);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(new SheetLabel(title, DesignTokens::bodyFont, DesignTokens::textPrimary));
    texts->addWidget(wrappingLabel(message, DesignTokens::captionFont, DesignTokens::textSecondary));
    if (context)
        texts->addWidget(wrappingLabel(*context, DesignTokens::captionFont, DesignTokens::textTertiary));
    row->addLayout(texts, 1);
    row->addSpacing(12 + 8);
    m_action->setSymbol(QStringLiteral("arrow.clockwise"));
    m_action->setObjectName(QStringLiteral("zad-project-retry-button"));
    connect(m_action, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    row->addWidget(m_action, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SheetPanelChrome(DesignTokens::secondaryBackground, 8, DesignTokens::controlBorder, content));
}

} // namespace zavovoz
