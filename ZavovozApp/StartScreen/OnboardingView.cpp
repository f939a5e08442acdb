#include "StartScreen/OnboardingView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/ZavovozLogoView.h"
#include "StartScreen/SettingsBlocks.h"

#include <QBoxLayout>
#include <QResizeEvent>

namespace zavovoz {

namespace {

constexpr int columnMaximumWidth = 920;
constexpr int sidePadding = 48;

SheetLabel* wrappingLabel(const QString& text, FontToken font, ColorToken color, QWidget* parent)
{
    auto* label = new SheetLabel(text, font, color, parent);
    label->setWordWrap(true);
    // Keeps the height-for-width flag word wrap set: without it the layout gives the label the
    // height of its unwrapped size hint, several lines for one line of text.
    QSizePolicy policy = label->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Minimum);
    label->setSizePolicy(policy);
    return label;
}

} // namespace

OnboardingView::OnboardingView(
    std::function<void()> continueFreeAction, std::function<void()> startCloudAction, QWidget* parent)
    : QScrollArea(parent)
    , m_continueFreeAction(std::move(continueFreeAction))
    , m_startCloudAction(std::move(startCloudAction))
{
    setObjectName(QLatin1String(accessibilityIdentifier));
    setAccessibleName(QStringLiteral("Onboarding"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* page = SettingsBlocks::pageBackground();
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(sidePadding, 52, sidePadding, 32);
    pageLayout->setSpacing(0);

    m_column = new QWidget(page);
    m_column->setMaximumWidth(columnMaximumWidth);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);

    column->addLayout(makeHeader());

    m_continueButton = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Continue"), m_column);
    m_continueButton->setSymbol(QStringLiteral("arrow.right"));
    m_continueButton->setObjectName(QStringLiteral("onboarding-continue-button"));
    connect(m_continueButton, &SheetButton::clicked, this, [this] {
        if (m_continueFreeAction)
            m_continueFreeAction();
    });
    m_cloudButton = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Set Up Zavovoz Cloud"), m_column);
    m_cloudButton->setSymbol(QStringLiteral("cloud"));
    m_cloudButton->setObjectName(QStringLiteral("onboarding-cloud-button"));
    connect(m_cloudButton, &SheetButton::clicked, this, [this] {
        if (m_startCloudAction)
            m_startCloudAction();
    });

    m_localCard
        = makeCard(QLatin1String(localCardIdentifier), QStringLiteral("tablecells"), QStringLiteral("Work locally"),
            QStringLiteral("Private projects stored on this computer. No account needed, and you can move to Zavovoz "
                           "Cloud later."),
            m_continueButton);
    m_cloudCard
        = makeCard(QLatin1String(cloudCardIdentifier), QStringLiteral("cloud"), QStringLiteral("Share with coworkers"),
            QStringLiteral("Sign in to Zavovoz Cloud to keep projects in the cloud and share them with your team."),
            m_cloudButton);

    m_cardsLayout = new QBoxLayout(QBoxLayout::LeftToRight);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->addWidget(m_localCard);
    m_cardsLayout->addWidget(m_cloudCard);
    column->addLayout(m_cardsLayout);
    column->addStretch(1);

    pageLayout->addWidget(m_column);
    setWidget(page);
    viewport()->setAutoFillBackground(false);
    arrangeCards();
    Appearance::repaintOnChange(this);
    Appearance::repaintOnChange(viewport());
}

// The wordmark over the title and the line that says what the choice is.
QLayout* OnboardingView::makeHeader()
{
    auto* header = new QVBoxLayout();
    header->setSpacing(16);
    auto* logoRow = new QHBoxLayout();
    auto* logo = new ZavovozLogoView(m_column);
    logo->setFixedSize(124, 30);
    logoRow->addWidget(logo, 0, Qt::AlignVCenter);
    logoRow->addStretch(1);
    header->addLayout(logoRow);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(8);
    auto* title = wrappingLabel(
        QStringLiteral("Choose how to start"), DesignTokens::displayFont, DesignTokens::textPrimary, m_column);
    title->setObjectName(QStringLiteral("onboarding-title"));
    titles->addWidget(title);
    titles->addWidget(wrappingLabel(QStringLiteral("Start locally with private projects on this computer, or set up "
                                                   "Zavovoz Cloud when you want to share projects with coworkers."),
        DesignTokens::bodyFont, DesignTokens::textSecondary, m_column));
    header->addLayout(titles);
    return header;
}

QWidget* OnboardingView::makeCard(
    const QString& identifier, const QString& symbol, const QString& title, const QString& detail, SheetButton* button)
{
    auto* card = SettingsBlocks::outlinedCard(m_column);
    card->setObjectName(identifier);
    card->setAccessibleName(title);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(
        new SheetIconTile(symbol, QString(), DesignTokens::textPrimary, DesignTokens::secondaryBackground, 36, 6, card),
        0, Qt::AlignLeft);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(wrappingLabel(title, DesignTokens::headlineFont, DesignTokens::textPrimary, card));
    texts->addWidget(wrappingLabel(detail, DesignTokens::bodyFont, DesignTokens::textSecondary, card));
    layout->addLayout(texts);
    layout->addStretch(1);
    button->setParent(card);
    layout->addWidget(button, 0, Qt::AlignLeft);
    return card;
}

void OnboardingView::arrangeCards()
{
    // The column is centred: the page's side padding takes what the column cannot.
    const int available = qMin(columnMaximumWidth, viewport()->width() - 2 * sidePadding);
    if (QLayout* page = widget() ? widget()->layout() : nullptr) {
        const int extra = qMax(0, viewport()->width() - 2 * sidePadding - available);
        page->setContentsMargins(sidePadding + extra / 2, 52, sidePadding + extra - extra / 2, 32);
    }
    m_sideBySide = available >= sideBySideWidth;
    if (m_sideBySide) {
        m_cardsLayout->setDirection(QBoxLayout::LeftToRight);
        m_cardsLayout->setSpacing(cardSpacing);
        m_cardsLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (QWidget* card : { m_localCard, m_cloudCard }) {
            card->setFixedWidth(cardWidth);
            card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        }
    } else {
        m_cardsLayout->setDirection(QBoxLayout::TopToBottom);
        m_cardsLayout->setSpacing(12);
        m_cardsLayout->setAlignment(Qt::Alignment());
        for (QWidget* card : { m_localCard, m_cloudCard }) {
            card->setMinimumWidth(0);
            card->setMaximumWidth(QWIDGETSIZE_MAX);
            card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
    }
    // Laid out again at once, so the page never shows a frame of the old arrangement.
    if (QLayout* page = widget() ? widget()->layout() : nullptr) {
        page->invalidate();
        page->activate();
    }
}

void OnboardingView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    arrangeCards();
}

} // namespace zavovoz
