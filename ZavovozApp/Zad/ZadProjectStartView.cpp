#include "Zad/ZadProjectStartView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetLineLimitedLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "DesignSystem/SymbolTable.h"
#include "DesignSystem/ZadMark.h"
#include "Support/TextServices.h"
#include "Zad/ZadClarificationView.h"
#include "Zad/ZadGenerationProgressView.h"
#include "Zad/ZadProjectReviewView.h"
#include "Zad/ZadPromptBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr int columnMaximumWidth = 620;
constexpr int suggestionMinimumWidth = 180;
constexpr int suggestionSpacing = 8;

// The cards in as many columns as fit, laid out again when the count changes.
class SuggestionGrid : public QWidget {
public:
    explicit SuggestionGrid(QList<ZadSuggestionCard*> cards)
        : m_cards(std::move(cards))
        , m_grid(new QGridLayout(this))
    {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(suggestionSpacing);
        arrange(1);
    }
    QList<ZadSuggestionCard*> cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        const int columns = ZadProjectStartView::suggestionColumns(width());
        if (columns != m_columns)
            arrange(columns);
    }

private:
    void arrange(int columns)
    {
        m_columns = columns;
        for (ZadSuggestionCard* card : m_cards)
            m_grid->removeWidget(card);
        for (int column = 0; column < m_grid->columnCount(); ++column)
            m_grid->setColumnStretch(column, 0);
        for (qsizetype index = 0; index < m_cards.size(); ++index)
            m_grid->addWidget(m_cards.at(index), int(index / columns), int(index % columns));
        for (int column = 0; column < columns; ++column)
            m_grid->setColumnStretch(column, 1);
    }

    QList<ZadSuggestionCard*> m_cards;
    QGridLayout* m_grid;
    int m_columns = 0;
};

} // namespace

// --- back button ---

ZadBackButton::ZadBackButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_label(new SheetLabel(QStringLiteral("Back"), DesignTokens::bodyFont, DesignTokens::textSecondary))
{
    setText(QStringLiteral("Back"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* chevron = new SafeSymbol(QStringLiteral("chevron.left"), QStringLiteral("chevron.left"), this);
    chevron->setGlyphSize(14);
    chevron->setColor(DesignTokens::textSecondary);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    row->addWidget(m_label);
}

// --- suggestion card ---

ZadSuggestionCard::ZadSuggestionCard(const ZadProjectSuggestion& suggestion, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(suggestion.title);
    m_systemImage = suggestion.systemImage;
    setToolTip(suggestion.prompt);
    setObjectName(QStringLiteral("zad-project-suggestion-card-") + suggestion.id);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Appearance::repaintOnChange(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    // The tile is drawn by the card (a 16-point symbol on a 28-point square); this keeps its place.
    m_tile = new QWidget(this);
    m_tile->setFixedSize(28, 28);
    m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_tile);
    auto* title = new SheetElidedLabel(suggestion.title, DesignTokens::bodyFont, DesignTokens::textPrimary);
    title->setObjectName(QStringLiteral("zad-project-suggestion-title"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
}

QSize ZadSuggestionCard::sizeHint() const { return { suggestionMinimumWidth, 44 }; }

QSize ZadSuggestionCard::minimumSizeHint() const { return { 0, 44 }; }

void ZadSuggestionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitShapes::fillAndStroke(painter, QRectF(rect()), 6,
        (m_isHovered ? DesignTokens::hoverFill : DesignTokens::appBackground).resolved(),
        DesignTokens::border.resolved());
    const QRectF tile(m_tile->geometry());
    KitShapes::fillAndStroke(painter, tile, 4, DesignTokens::secondaryBackground.resolved(), std::nullopt);
    SymbolTable::paint(painter, tile, m_systemImage, DesignTokens::textPrimary.resolved(), 16);
}

void ZadSuggestionCard::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_isHovered = true;
    update();
}

void ZadSuggestionCard::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovered = false;
    update();
}

// --- the page ---

const QList<ZadProjectSuggestion>& ZadProjectStartView::suggestions()
{
    static const QList<ZadProjectSuggestion> list {
        { QStringLiteral("sales-pipeline"), QStringLiteral("Sales pipeline"), QStringLiteral("target"),
            QStringLiteral("Track sales leads, contacts, deals, and follow-ups.") },
        { QStringLiteral("client-projects"), QStringLiteral("Client projects"), QStringLiteral("briefcase"),
            QStringLiteral("Manage client projects with tasks, owners, budgets, and deadlines.") },
        { QStringLiteral("content-calendar"), QStringLiteral("Content calendar"), QStringLiteral("calendar"),
            QStringLiteral("Plan a content calendar with drafts, approvals, channels, and publish dates.") },
        { QStringLiteral("inventory"), QStringLiteral("Inventory"), QStringLiteral("shippingbox"),
            QStringLiteral("Track inventory, suppliers, reorder points, and stock changes.") },
        { QStringLiteral("product-feedback"), QStringLiteral("Product feedback"),
            QStringLiteral("bubble.left.and.bubble.right"),
            QStringLiteral("Organize product feedback, feature requests, priorities, and releases.") },
        { QStringLiteral("event-planning"), QStringLiteral("Event planning"),
            QStringLiteral("calendar.badge.checkmark"),
            QStringLiteral("Plan events with guests, vendors, budgets, and timelines.") },
    };
    return list;
}

QString ZadProjectStartView::title(const ZadFlowPhase& phase)
{
    switch (phase.kind()) {
    case ZadFlowPhase::Kind::running:
        return QStringLiteral("Creating your project");
    case ZadFlowPhase::Kind::clarifying:
        return QStringLiteral("A few quick questions");
    case ZadFlowPhase::Kind::reviewing:
        return QStringLiteral("Review your project");
    case ZadFlowPhase::Kind::idle:
    case ZadFlowPhase::Kind::failed:
    case ZadFlowPhase::Kind::cancelled:
        break;
    }
    return QStringLiteral("Start with Zad AI");
}

QString ZadProjectStartView::subtitle(const ZadFlowPhase& phase, const QString& prompt)
{
    switch (phase.kind()) {
    case ZadFlowPhase::Kind::running: {
        const ZadProjectStage stage = *phase.stage();
        if (stage == ZadProjectStage::understanding)
            return QStringLiteral("Zad is reading your description.");
        if (stage == ZadProjectStage::building)
            return QStringLiteral("Building and opening your project.");
        const QString description = TextServices::trimmed(prompt);
        return description.isEmpty() ? QStringLiteral("Zad is preparing your new project.") : description;
    }
    case ZadFlowPhase::Kind::clarifying:
        return QStringLiteral("Zad needs a little more to design the right tables.");
    case ZadFlowPhase::Kind::reviewing:
        return QStringLiteral("Zad suggests this structure. Everything stays editable after you create it.");
    case ZadFlowPhase::Kind::idle:
    case ZadFlowPhase::Kind::failed:
    case ZadFlowPhase::Kind::cancelled:
        break;
    }
    return QStringLiteral("Tell Zad what you want to track.");
}

int ZadProjectStartView::subtitleLineLimit(const ZadFlowPhase& phase)
{
    switch (phase.kind()) {
    case ZadFlowPhase::Kind::idle:
    case ZadFlowPhase::Kind::failed:
    case ZadFlowPhase::Kind::cancelled:
        return 1;
    default:
        return 2;
    }
}

int ZadProjectStartView::suggestionColumns(int width)
{
    return std::max(1, (width + suggestionSpacing) / (suggestionMinimumWidth + suggestionSpacing));
}

ZadProjectStartView::ZadProjectStartView(const ZadFlowPhase& phase, ZadProjectStartActions actions, QWidget* parent)
    : QWidget(parent)
    , m_phase(phase)
    , m_actions(std::move(actions))
    , m_back(new ZadBackButton())
    , m_scroll(new QScrollArea())
    , m_column(new QVBoxLayout())
    , m_mark(new ZadMark(DesignTokens::textPrimary, DesignTokens::assistantMark, DesignTokens::white))
    , m_title(new SheetLabel(QString(), DesignTokens::headlineFont, DesignTokens::textPrimary))
    , m_subtitle(new SheetLineLimitedLabel(DesignTokens::bodyFont, DesignTokens::textSecondary))
{
    setObjectName(QStringLiteral("zad-project-start-page"));
    Appearance::repaintOnChange(this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* bar = new QHBoxLayout();
    bar->setContentsMargins(16, 16, 16, 8);
    m_back->setToolTip(QStringLiteral("Back to the start screen"));
    m_back->setObjectName(QStringLiteral("zad-project-back-button"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_actions.exit)
            m_actions.exit();
    });
    bar->addWidget(m_back);
    bar->addStretch(1);
    page->addLayout(bar);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget();
    holder->setAutoFillBackground(false);
    // The padding stands outside the column, so the column's content is itself up to 620 wide.
    auto* centring = new QHBoxLayout(holder);
    centring->setContentsMargins(24, 0, 24, 32);
    auto* column = new QWidget();
    column->setMaximumWidth(columnMaximumWidth);
    column->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(24);
    centring->addStretch(0);
    centring->addWidget(column, 1);
    centring->addStretch(0);
    m_scroll->setWidget(holder);
    page->addWidget(m_scroll, 1);

    auto* header = new QVBoxLayout();
    header->setContentsMargins(0, 16, 0, 0);
    header->setSpacing(12);
    m_mark->setFixedSize(64, 64);
    header->addWidget(m_mark, 0, Qt::AlignHCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setObjectName(QStringLiteral("zad-project-subtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    header->addLayout(texts);
    m_column->addLayout(header);
    m_column->addStretch(1);

    rebuildContent();
}

void ZadProjectStartView::setPhase(const ZadFlowPhase& phase)
{
    m_phase = phase;
    rebuildContent();
}

void ZadProjectStartView::updateHeader()
{
    m_mark->setAnimating(m_phase.isRunning());
    m_title->setText(title(m_phase));
    const QString text = subtitle(m_phase, m_prompt);
    m_subtitle->setLineLimit(subtitleLineLimit(m_phase));
    m_subtitle->setText(text);
}

void ZadProjectStartView::rebuildContent()
{
    updateHeader();
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
        m_content->hide();
    }
    m_promptBox.clear();
    QWidget* content = nullptr;
    switch (m_phase.kind()) {
    case ZadFlowPhase::Kind::running:
        content = new ZadGenerationProgressView(*m_phase.stage(), m_actions.cancel);
        break;
    case ZadFlowPhase::Kind::clarifying:
        content = new ZadClarificationView(m_phase.clarification()->questions, m_actions.submitClarifications,
            m_actions.skipClarifications, m_actions.backToPrompt);
        break;
    case ZadFlowPhase::Kind::reviewing:
        content = new ZadProjectReviewView(
            *m_phase.review(), m_actions.accept, m_actions.submitRefine, m_actions.backToPrompt);
        break;
    case ZadFlowPhase::Kind::idle:
    case ZadFlowPhase::Kind::failed:
    case ZadFlowPhase::Kind::cancelled:
        content = makePromptContent();
        break;
    }
    m_content = content;
    // Above the stretch that keeps the column at the top.
    m_column->insertWidget(m_column->count() - 1, content);
}

QWidget* ZadProjectStartView::makePromptContent()
{
    auto* content = new QWidget();
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(24);
    m_promptBox = new ZadPromptBox(m_prompt, m_focusToken, 8);
    connect(m_promptBox, &ZadPromptBox::promptChanged, this, [this](const QString& prompt) { m_prompt = prompt; });
    connect(m_promptBox, &ZadPromptBox::submitRequested, this, &ZadProjectStartView::submit);
    stack->addWidget(m_promptBox);
    if (const ZadProjectRunFailure* failure = m_phase.failure()) {
        stack->addWidget(new ZadPromptFeedbackView(zadStageFailureTitle(failure->stage), failure->message,
            zadStageStoppedAtText(failure->stage), QStringLiteral("Try again"), [this] { retry(); }));
    } else if (m_phase.kind() == ZadFlowPhase::Kind::cancelled) {
        stack->addWidget(new ZadPromptFeedbackView(QStringLiteral("Zad was cancelled"),
            QStringLiteral("Your description is still here when you are ready to try again."), std::nullopt,
            QStringLiteral("Try again"), [this] { retry(); }));
    }
    stack->addWidget(makeSuggestions());
    return content;
}

QWidget* ZadProjectStartView::makeSuggestions()
{
    auto* section = new QWidget();
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new SheetLabel(
        QStringLiteral("Or start from a use case"), DesignTokens::captionFont, DesignTokens::textTertiary));
    QList<ZadSuggestionCard*> cards;
    for (const ZadProjectSuggestion& suggestion : suggestions()) {
        auto* card = new ZadSuggestionCard(suggestion);
        connect(card, &QAbstractButton::clicked, this, [this, suggestion] { choose(suggestion); });
        cards.append(card);
    }
    auto* grid = new SuggestionGrid(cards);
    grid->setObjectName(QStringLiteral("zad-project-suggestions"));
    layout->addWidget(grid);
    return section;
}

QList<ZadSuggestionCard*> ZadProjectStartView::suggestionCards() const
{
    if (!m_content)
        return {};
    return m_content->findChildren<ZadSuggestionCard*>();
}

void ZadProjectStartView::submit()
{
    const QString description = TextServices::trimmed(m_prompt);
    if (!description.isEmpty() && m_actions.submitPrompt)
        m_actions.submitPrompt(description);
}

void ZadProjectStartView::retry()
{
    if (m_actions.retry)
        m_actions.retry(TextServices::trimmed(m_prompt));
}

void ZadProjectStartView::choose(const ZadProjectSuggestion& suggestion)
{
    m_prompt = suggestion.prompt;
    ++m_focusToken;
    if (m_promptBox) {
        m_promptBox->setPrompt(m_prompt);
        m_promptBox->setFocusToken(m_focusToken);
    }
}

void ZadProjectStartView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ++m_focusToken;
    if (m_promptBox)
        m_promptBox->setFocusToken(m_focusToken);
}

void ZadProjectStartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
