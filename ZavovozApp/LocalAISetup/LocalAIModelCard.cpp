/*
 * Builds the card's widgets once, in the constructor, from a copied inputs value, asking
 * LocalAIModelCardRules what to show and in which colour. The column on the left holds the title
 * row, the optional ratings and either a progress block or a detail line; the actions row stands
 * to its right. After construction just the install state changes: a caller first asks showsSameAs
 * whether new inputs differ in download figures alone, then passes the state to updateProgress,
 * and otherwise needs a new card. Painting reads the same stored inputs, so frame and contents
 * follow one source.
 */
#include "LocalAISetup/LocalAIModelCard.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetProgressBar.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "LocalAISetup/LocalAIModelCardActions.h"
#include "LocalAISetup/LocalAIModelCardRules.h"
#include "LocalAISetup/LocalAIPill.h"
#include "LocalAISetup/LocalAIRatingView.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace zavovoz {

namespace {

// Fades a widget together with its children. At full opacity no effect is installed, which spares
// the widget the offscreen drawing an effect brings. The widget owns the effect, both as its
// parent and through setGraphicsEffect.
void dim(QWidget* widget, qreal opacity)
{
    if (opacity >= 1)
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(opacity);
    widget->setGraphicsEffect(effect);
}

// A caption text of at most `lines` lines that always takes its full height.
QWidget* captionText(const QString& text, ColorToken color, int lines, QWidget* parent)
{
    if (lines <= 1)
        return new SheetElidedLabel(text, DesignTokens::captionFont, color, parent);
    auto* label = new SheetLabel(text, DesignTokens::captionFont, color, parent);
    label->setWordWrap(true);
    // The limit is the line height times the number of lines plus 2 pixels of slack: with a line
    // spacing of 16 and two lines that is 34. Longer text wraps on below this limit and is not
    // shown.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The name and the badge on one line, 8 apart and centred; when both do not fit, the badge
// goes under the name, so that neither is cut.
class TitleRow : public QWidget {
public:
    // Takes ownership of both widgets, which makeTitleRow creates without a parent. There is no
    // layout inside, so resizeEvent places them by hand.
    TitleRow(QWidget* name, QWidget* badge, QWidget* parent)
        : QWidget(parent)
        , m_name(name)
        , m_badge(badge)
    {
        name->setParent(this);
        badge->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Tells the surrounding layout how high the row becomes at a given width. With a name of 120 x
    // 18 and a badge of 70 x 20, a width of 200 holds 120 + 8 + 70 = 198 and gives 20; a width of
    // 190 does not, and gives 18 + 4 + 20 = 42.
    int heightForWidth(int width) const override
    {
        const QSize name = m_name->sizeHint();
        const QSize badge = m_badge->sizeHint();
        if (fitsOnOneLine(width))
            return std::max(name.height(), badge.height());
        return name.height() + lineSpacing + badge.height();
    }
    QSize sizeHint() const override
    {
        const QSize name = m_name->sizeHint();
        const QSize badge = m_badge->sizeHint();
        return { name.width() + spacing + badge.width(), std::max(name.height(), badge.height()) };
    }
    // The name may shrink but the badge may not, so the badge sets the least width. A width of 0
    // cannot hold both on one line, so the height here is that of the stacked arrangement.
    QSize minimumSizeHint() const override { return { m_badge->sizeHint().width(), heightForWidth(0) }; }

protected:
    // Must choose the arrangement with the same test as heightForWidth; otherwise the badge could
    // land below the height the layout reserved.
    void resizeEvent(QResizeEvent*) override
    {
        const QSize name = m_name->sizeHint();
        const QSize badge = m_badge->sizeHint();
        if (fitsOnOneLine(width())) {
            // The taller of the two sets the line and the other is centred in it: heights of 18
            // and 20 put the name at y = 1 and the badge at y = 0.
            const int line = std::max(name.height(), badge.height());
            m_name->setGeometry(0, (line - name.height()) / 2, name.width(), name.height());
            m_badge->setGeometry(name.width() + spacing, (line - badge.height()) / 2, badge.width(), badge.height());
            return;
        }
        // Stacked, a name wider than the row is held to the row's width; the badge keeps its own.
        m_name->setGeometry(0, 0, std::min(name.width(), width()), name.height());
        m_badge->setGeometry(0, name.height() + lineSpacing, badge.width(), badge.height());
    }

private:
    static constexpr int spacing = 8;
    static constexpr int lineSpacing = 4;
    // The one test behind both the height and the placement. An exact fit still counts as one
    // line.
    bool fitsOnOneLine(int width) const
    {
        return m_name->sizeHint().width() + spacing + m_badge->sizeHint().width() <= width;
    }

    QWidget* m_name;
    QWidget* m_badge;
};

SafeSymbol* symbol(const QString& name, qreal size, ColorToken color, QWidget* parent)
{
    auto* icon = new SafeSymbol(name, {}, parent);
    icon->setGlyphSize(size);
    icon->setColor(color);
    return icon;
}

} // namespace

// The order matters: m_inputs is copied before the make methods read it, and m_info exists before
// they use it as a parent.
LocalAIModelCard::LocalAIModelCard(const LocalAIModelCardInputs& inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(inputs)
{
    setObjectName(QStringLiteral("model-card-") + inputs.manifest.id);
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(12, 12, 12, 12);
    frame->setSpacing(12);

    m_info = new QWidget(this);
    m_info->setObjectName(QStringLiteral("model-card-info"));
    // Set once and not refreshed by updateProgress. That holds because the summary contains no
    // percentage or byte count.
    m_info->setAccessibleName(LocalAIModelCardRules::accessibilitySummary(inputs));
    auto* column = new QVBoxLayout(m_info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(makeTitleRow());
    if (LocalAIModelCardRules::showsRatings(inputs))
        column->addWidget(makeRatingsRow());
    // The choice between progress and detail is made here and stays for the card's life, so a
    // change from one to the other needs a new card.
    column->addWidget(LocalAIModelCardRules::showsProgress(inputs) ? makeProgressBlock() : makeDetailLine());
    // The stretch gives spare width to the information column, while the actions keep their own
    // width at the top right.
    frame->addWidget(m_info, 1);

    m_actions = new LocalAIModelCardActions(inputs, this);
    frame->addWidget(m_actions, 0, Qt::AlignTop);
    // paintEvent resolves its colour tokens on each call, so a repaint is enough to bring in new
    // colours.
    Appearance::repaintOnChange(this);
}

// Only the name is dimmed for an entry that cannot be used; the badge keeps its full strength and
// so stays readable. Both start without a parent because TitleRow adopts them.
QWidget* LocalAIModelCard::makeTitleRow()
{
    auto* name = new SheetElidedLabel(
        m_inputs.manifest.displayName, DesignTokens::bodyMediumFont, DesignTokens::textPrimary, nullptr);
    name->setObjectName(QStringLiteral("model-card-name"));
    dim(name, LocalAIModelCardRules::usableOpacity(m_inputs));
    const LocalAIModelCardRules::Badge badge = LocalAIModelCardRules::badge(m_inputs);
    auto* pill = new LocalAIPill(badge.text,
        LocalAIPill::Look { DesignTokens::captionFont, badge.textColor, badge.fill, 8, 2, {}, 10, 4 }, nullptr);
    pill->setObjectName(QStringLiteral("model-card-badge"));
    return new TitleRow(name, pill, m_info);
}

QWidget* LocalAIModelCard::makeRatingsRow()
{
    auto* row = new QWidget(m_info);
    row->setObjectName(QStringLiteral("model-card-ratings"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new LocalAIRatingView(QStringLiteral("Intelligence"), m_inputs.manifest.intelligenceRating, row));
    layout->addWidget(new LocalAIRatingView(QStringLiteral("Speed"), m_inputs.manifest.speedRating, row));
    layout->addStretch(1);
    // One effect on the row fades both ratings equally, in step with the name.
    dim(row, LocalAIModelCardRules::usableOpacity(m_inputs));
    return row;
}

// Has two forms. While downloading it is a bar with percentage and bytes below, whose widgets are
// kept in members for updateProgress. In the other phases it is a spinner with a text, and those
// members stay null.
QWidget* LocalAIModelCard::makeProgressBlock()
{
    auto* block = new QWidget(m_info);
    block->setObjectName(QStringLiteral("model-card-progress"));
    const ModelInstallState& state = m_inputs.installState;
    if (state.stateCase != ModelInstallState::Case::downloading) {
        auto* row = new QHBoxLayout(block);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* spinner = new SheetProgressSpinner(block);
        row->addWidget(spinner, 0, Qt::AlignVCenter);
        auto* text = new SheetElidedLabel(LocalAIModelCardRules::preparingText(state.stateCase),
            DesignTokens::captionFont, DesignTokens::textTertiary, block);
        text->setObjectName(QStringLiteral("model-card-preparing"));
        row->addWidget(text, 1, Qt::AlignVCenter);
        return block;
    }
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    m_bar = new SheetProgressBar(block);
    m_bar->setObjectName(QStringLiteral("model-card-progress-bar"));
    m_bar->setShare(state.progress);
    stack->addWidget(m_bar);
    // Created without a parent; addLayout below hands it to the stack.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    m_percent = new SheetElidedLabel(LocalAIModelCardRules::percentText(state.progress), DesignTokens::captionFont,
        DesignTokens::textTertiary, block);
    m_percent->setObjectName(QStringLiteral("model-card-percent"));
    row->addWidget(m_percent);
    // The fixed 8 keeps a gap when space is short, and the stretch pushes the byte count to the
    // right edge when there is room.
    row->addSpacing(8);
    row->addStretch(1);
    m_bytes = new SheetElidedLabel(LocalAIModelCardRules::byteText(state.downloadedBytes, state.totalBytes),
        DesignTokens::captionFont, DesignTokens::textTertiary, block);
    m_bytes->setObjectName(QStringLiteral("model-card-bytes"));
    row->addWidget(m_bytes);
    stack->addLayout(row);
    return block;
}

// A plain text becomes one label, which may wrap up to the number of lines the rules allow. The
// other kinds become a row of optional size, symbol and one-line text.
QWidget* LocalAIModelCard::makeDetailLine()
{
    const LocalAIModelCardRules::Detail detail = LocalAIModelCardRules::detail(m_inputs);
    using Kind = LocalAIModelCardRules::Detail::Kind;
    if (detail.kind == Kind::text) {
        QWidget* text = captionText(detail.text, detail.color, detail.maximumLines, m_info);
        text->setObjectName(QStringLiteral("model-card-detail"));
        return text;
    }
    auto* row = new QWidget(m_info);
    row->setObjectName(QStringLiteral("model-card-detail-row"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (detail.sizeText) {
        auto* size = new SheetElidedLabel(*detail.sizeText, DesignTokens::captionFont, DesignTokens::textTertiary, row);
        size->setObjectName(QStringLiteral("model-card-size"));
        layout->addWidget(size, 0, Qt::AlignVCenter);
    }
    SafeSymbol* icon = symbol(detail.symbol, detail.symbolSize, detail.color, row);
    icon->setObjectName(QStringLiteral("model-card-detail-symbol"));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    auto* text = new SheetElidedLabel(detail.text, DesignTokens::captionFont, detail.color, row);
    text->setObjectName(QStringLiteral("model-card-detail"));
    // The text takes the remaining width, so size and symbol stay together at the left.
    layout->addWidget(text, 1, Qt::AlignVCenter);
    return row;
}

// Compares the facts that decide which widgets exist and what they say. The five callbacks are
// left out, since std::function has no equality between two functions; a card kept in place goes
// on calling the ones it was built with.
bool LocalAIModelCard::showsSameAs(const LocalAIModelCardInputs& inputs) const
{
    // Works on a copy and blanks the figures of a download, so 10% and 60% compare equal. A move
    // from downloading to validating still differs, because the progress block then needs its
    // other form.
    const auto shape = [](ModelInstallState state) {
        if (state.stateCase == ModelInstallState::Case::downloading)
            state = ModelInstallState::downloading(0, 0, std::nullopt);
        return state;
    };
    const LocalAIModelCardInputs& shown = m_inputs;
    return shown.manifest == inputs.manifest && shown.isActive == inputs.isActive
        && shown.isInstalled == inputs.isInstalled && shown.isCompatible == inputs.isCompatible
        && shown.canRun == inputs.canRun && shown.isRecommended == inputs.isRecommended
        && shown.isInstallTarget == inputs.isInstallTarget && shape(shown.installState) == shape(inputs.installState)
        && shown.isResident == inputs.isResident && shown.activeDetail == inputs.activeDetail
        && shown.incompatibilityReason == inputs.incompatibilityReason && shown.availability == inputs.availability;
}

void LocalAIModelCard::updateProgress(const ModelInstallState& state)
{
    // Stored before the test below, so that inputs() reports the latest state even when there is
    // nothing on the card to update.
    m_inputs.installState = state;
    // The three widgets exist only if the card was built during a download. For a state that is
    // not a download they keep their last figures.
    if (!m_bar || !m_percent || !m_bytes || state.stateCase != ModelInstallState::Case::downloading)
        return;
    m_bar->setShare(state.progress);
    m_percent->setText(LocalAIModelCardRules::percentText(state.progress));
    m_bytes->setText(LocalAIModelCardRules::byteText(state.downloadedBytes, state.totalBytes));
}

// The active state wins over being the install target. paintEvent applies the same precedence to
// the line width, so the two must change together.
ColorToken LocalAIModelCard::outlineColor() const
{
    if (m_inputs.isActive)
        return DesignTokens::plumDeep.withOpacity(0.42);
    // The sheet's primary button acts on the selected entry: its card is ringed as selected, so
    // that an install never goes to another card than the one the person takes it for.
    if (m_inputs.isInstallTarget)
        return DesignTokens::blue;
    return DesignTokens::controlBorder;
}

void LocalAIModelCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = !m_inputs.isActive && m_inputs.isInstallTarget ? 2 : 1;
    QPainterPath shape;
    // A pen is centred on its path, so the path moves inwards by half the stroke: 1 for the ring
    // of 2, and 0.5 for the border of 1. Without this the outer half would be cut off at the
    // widget's edge.
    const qreal inset = stroke / 2;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
    painter.fillPath(
        shape, (m_inputs.isActive ? DesignTokens::secondaryBackground : DesignTokens::appBackground).resolved());
    painter.setPen(QPen(outlineColor().resolved(), stroke));
    painter.drawPath(shape);
}

} // namespace zavovoz
