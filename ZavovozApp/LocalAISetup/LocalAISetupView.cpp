/*
 * Builds the Local AI sheet and keeps it in step with the installer and the load monitor. Their
 * signals are gathered into one deferred rebuild(), which first tries to pass new download figures
 * to the existing cards and otherwise replaces the models, panel and footer below the lasting
 * header and reason. The texts and decisions come from LocalAISetupRules, fed by the snapshot that
 * facts() takes. The snapshot last drawn is kept in m_shownFacts, and the in-place path compares
 * against it. User actions go to the installer or to the caller's Actions.
 */
#include "LocalAISetup/LocalAISetupView.h"

#include "AI/LocalAIModelLoadMonitor.h"
#include "AI/ModelInstaller.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "LocalAISetup/LocalAIModelCard.h"
#include "LocalAISetup/LocalAIModelCardRules.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zavovoz {

namespace {

// Also the width fitHeight() measures at, so the fixed width and the computed height belong
// together.
constexpr int sheetWidth = 520;
constexpr int sheetInset = 24;
constexpr auto exampleFormula = "=AI.PROMPT(\"Summarize this\", A1:A5)";

// For texts that may take several lines. The Minimum vertical policy lets a label grow but not
// shrink below its hint, so wrapped lines are not squeezed.
SheetLabel* wrappingLabel(const QString& text, FontToken font, ColorToken color, QWidget* parent)
{
    auto* label = new SheetLabel(text, font, color, parent);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

// The example formula on its rounded subtle fill, one line in a monospaced face.
class ExampleFormulaView : public QWidget {
public:
    explicit ExampleFormulaView(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("local-ai-example-formula"));
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
        font.setPixelSize(13);
        setFont(font);
        setMinimumHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The accessible name doubles as the text that is measured and painted, so changing it
        // changes what is shown.
        setAccessibleName(QString::fromUtf8(exampleFormula));
        Appearance::repaintOnChange(this);
    }
    // The 24 is the left and right inset of 12 each that paintEvent leaves.
    QSize sizeHint() const override { return { fontMetrics().horizontalAdvance(accessibleName()) + 24, 34 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, DesignTokens::secondaryBackground.resolved());
        painter.setPen(DesignTokens::textPrimary.resolved());
        // Shrinks to 0.86 of its size before it is cut.
        QFont shown = font();
        const qreal room = width() - 24;
        const qreal natural = QFontMetricsF(shown).horizontalAdvance(accessibleName());
        // With room 240 and a natural width of 250 the size is 13 x 240 / 250 = 12.48, cut to 12.
        // With room 200 it would be 10, but the floor of qRound(11.18) = 11 holds and the text is
        // elided instead. The test for a positive width guards the division.
        if (natural > room && natural > 0)
            shown.setPixelSize(std::max(qRound(13 * 0.86), static_cast<int>(13 * room / natural)));
        painter.setFont(shown);
        painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(shown).elidedText(accessibleName(), Qt::ElideRight, width() - 24));
    }
};

} // namespace

// Keeps references to the installer and the monitor, so both must outlive the view. The header and
// the reason row are built once here; what rebuild() adds goes below them.
LocalAISetupView::LocalAISetupView(ModelInstaller& installer, LocalAIModelLoadMonitor& loadMonitor, Actions actions,
    QList<LocalModelManifest> catalog, QWidget* parent)
    : QWidget(parent)
    , m_installer(installer)
    , m_loadMonitor(loadMonitor)
    , m_actions(std::move(actions))
    , m_catalog(std::move(catalog))
{
    setObjectName(QStringLiteral("local-ai-setup-content"));
    setFixedWidth(sheetWidth);
    Appearance::repaintOnChange(this);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(sheetInset, sheetInset, sheetInset, sheetInset);
    m_body->setSpacing(16);
    m_body->addWidget(makeHeader());
    m_body->addWidget(makeReason());
    // Signals only schedule a rebuild, because one may arrive while a button of this sheet is
    // still handling its click.
    connect(&m_installer, &ModelInstaller::changed, this, &LocalAISetupView::scheduleRebuild);
    connect(&m_loadMonitor, &LocalAIModelLoadMonitor::stateChanged, this, &LocalAISetupView::scheduleRebuild);
    // Called directly, so the sheet has its content and height as soon as it is constructed.
    rebuild();
}

// Uses the built-in catalog; the other constructor lets the caller choose the entries.
LocalAISetupView::LocalAISetupView(
    ModelInstaller& installer, LocalAIModelLoadMonitor& loadMonitor, Actions actions, QWidget* parent)
    : LocalAISetupView(installer, loadMonitor, std::move(actions), LocalModelManifest::catalog(), parent)
{
}

// Installed files and system availability can change while the sheet is hidden, so both are read
// again on each show. A change signalled by these calls reaches the cards through
// scheduleRebuild().
void LocalAISetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_installer.refreshAppleIntelligenceAvailability();
    m_installer.refreshInstallState();
}

void LocalAISetupView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

// Read afresh on each call, since the sources may have moved on since the footer was drawn. The
// selected entry is read first because the later answers are about it.
LocalAISetupFacts LocalAISetupView::facts() const
{
    LocalAISetupFacts facts;
    facts.selected = m_installer.selectedManifest();
    facts.state = m_installer.state();
    facts.activeID = ModelInstaller::activeModelID();
    facts.loadState = m_loadMonitor.state();
    facts.selectedAvailability = m_installer.availability(facts.selected);
    facts.selectedCompatible = LocalAISetupRules::isCompatible(facts.selected);
    facts.selectedInstalled = ModelInstaller::isInstalled(facts.selected);
    facts.selectedCanRun = m_installer.canRun(facts.selected);
    return facts;
}

// Collects what one card shows and does. It runs for each catalog entry on a rebuild and again
// when progress is followed in place.
LocalAIModelCardInputs LocalAISetupView::cardInputs(const LocalModelManifest& entry)
{
    LocalAIModelCardInputs card;
    const LocalAIModelLoadState& load = m_loadMonitor.state();
    card.manifest = entry;
    card.isInstalled = ModelInstaller::isInstalled(entry);
    card.isCompatible = LocalAISetupRules::isCompatible(entry);
    // Installed with its runtime at hand: a card that says it runs here, or that it is the active
    // model, offers no install, so neither may hold for a model that is not installed.
    card.canRun = m_installer.canRun(entry);
    card.isActive = ModelInstaller::activeModelID() == entry.id && card.canRun;
    const std::optional<LocalModelManifest> recommended = m_installer.recommendedManifest();
    card.isRecommended = recommended && recommended->id == entry.id;
    // The installer has a single state, which is handed to each card; this flag tells the card
    // whether that state is about its own entry.
    card.isInstallTarget = m_installer.selectedManifest().id == entry.id;
    card.installState = m_installer.state();
    card.isResident = LocalAISetupRules::isResident(load, entry.id);
    card.activeDetail = LocalAISetupRules::activeDetail(entry, load);
    card.incompatibilityReason = LocalAISetupRules::incompatibilityReason(entry);
    // The other entries keep the default availability, as the system model has no bearing on them.
    if (entry.runtime == LocalAIRuntime::foundationModels)
        card.availability = m_installer.appleIntelligenceAvailability();
    // The callbacks live in the card's inputs, which may be copied and kept, so they hold a
    // guarded pointer that turns null with the view. The entry is captured by value and does not
    // depend on the catalog list.
    QPointer<LocalAISetupView> self(this);
    card.onInstall = [self, entry] {
        // Asked again at the click, because the card may still show the state from before an
        // install began.
        if (self && !self->m_installer.state().isInProgress())
            self->m_installer.install(entry);
    };
    card.onUse = [self, entry] {
        if (self)
            self->use(entry);
    };
    card.onCancel = [self] {
        if (self)
            self->m_installer.cancelInstall();
    };
    card.onRemove = [self, entry] {
        if (self)
            self->m_installer.remove(entry);
    };
    // Unloading names no entry; it is left to the caller, and nothing happens when no action was
    // supplied.
    card.onUnload = [self] {
        if (self && self->m_actions.unloadModel)
            self->m_actions.unloadModel();
    };
    return card;
}

// Makes an entry the active one from its card and closes the sheet. Does nothing during an
// install, whose selected entry must not change under it.
void LocalAISetupView::use(const LocalModelManifest& entry)
{
    if (m_installer.state().isInProgress())
        return;
    // The selection moves first, so that the install state is refreshed with the new entry
    // selected and the footer speaks of the model being activated.
    m_installer.setSelectedManifest(entry);
    m_installer.refreshInstallState();
    m_installer.activate(entry.id);
    // Stays last, because the caller's action may take the sheet down.
    dismiss();
}

void LocalAISetupView::dismiss()
{
    if (m_actions.dismiss)
        m_actions.dismiss();
}

// The pointer is good only until the next full rebuild, which replaces the cards. Null when the
// catalog has no such entry.
LocalAIModelCard* LocalAISetupView::card(const QString& id) const
{
    for (LocalAIModelCard* shown : m_cards) {
        if (shown->inputs().manifest.id == id)
            return shown;
    }
    return nullptr;
}

// Names the panel as last built, not as the installer would decide it now.
QString LocalAISetupView::panelName() const
{
    return m_showsTryIt ? QStringLiteral("try-it") : QStringLiteral("privacy");
}

void LocalAISetupView::scheduleRebuild()
{
    // Several signals in one turn of the event loop lead to one rebuild: the first sets the flag
    // and starts the timer, the others stop here.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // The view is the timer's context, so the call is dropped if the view is destroyed first. The
    // flag is tested again because a direct rebuild() in between has already done the work.
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            rebuild();
    });
}

void LocalAISetupView::rebuild()
{
    // Cleared before the work, so a signal that arrives during the rebuild schedules another one.
    m_rebuildPending = false;
    if (followProgressInPlace())
        return;
    // Later: a click that led here may still be running in one of these buttons.
    for (QWidget* old : std::as_const(m_rebuilt)) {
        // Taken out of the layout and hidden at once, since deletion waits for the event loop and
        // the old parts would otherwise still count in the new height.
        m_body->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    m_rebuilt.clear();
    m_cards.clear();
    // The footer makes these two buttons only when they apply, so the pointers must not keep
    // pointing at buttons about to be deleted.
    m_unload = nullptr;
    m_cancel = nullptr;

    auto* models = new QWidget(this);
    models->setObjectName(QStringLiteral("local-ai-models"));
    auto* list = new QVBoxLayout(models);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    list->addWidget(new SheetLabel(
        QStringLiteral("Available Models"), DesignTokens::bodyMediumFont, DesignTokens::textPrimary, models));
    // Cards are appended in catalog order. followProgressInPlace() pairs the two lists by index
    // and depends on this.
    for (const LocalModelManifest& entry : std::as_const(m_catalog)) {
        auto* shown = new LocalAIModelCard(cardInputs(entry), models);
        list->addWidget(shown);
        m_cards.append(shown);
    }
    // A braced list is evaluated from left to right, which is also the order on screen.
    // makePanel() records m_showsTryIt and makeFooter() records m_shownFacts, the two values the
    // next in-place check compares with.
    m_rebuilt = { models, makePanel(), makeFooter() };
    for (QWidget* part : std::as_const(m_rebuilt)) {
        m_body->addWidget(part);
        // Now rather than on the next turn, so that the height below counts it.
        if (isVisible())
            part->show();
    }
    fitHeight();
}

void LocalAISetupView::fitHeight()
{
    // Wrapped lines are not stretched and nothing scrolls.
    m_body->invalidate();
    // With wrapping labels the height depends on the width, so the plain size hint would be wrong
    // for them; it serves only when nothing in the layout wraps.
    setFixedHeight(m_body->hasHeightForWidth() ? m_body->heightForWidth(sheetWidth) : m_body->sizeHint().height());
}

// Tries to show a new state without replacing widgets, so that buttons and tooltips survive the
// frequent progress signals. Returns false when a full rebuild is needed, and has changed nothing
// in that case.
bool LocalAISetupView::followProgressInPlace()
{
    // True before the first build, when there is nothing to update.
    if (m_cards.size() != m_catalog.size() || !m_shownFacts)
        return false;
    // Blanks the figures of a download, so two snapshots that differ only in progress compare
    // equal. A step from 10 to 20 percent passes, while a step from downloading to validating does
    // not.
    const auto shape = [](LocalAISetupFacts facts) {
        if (facts.state.stateCase == ModelInstallState::Case::downloading)
            facts.state = ModelInstallState::downloading(0, 0, std::nullopt);
        return facts;
    };
    const LocalAISetupFacts now = facts();
    // The panel depends on the active model, which need not be the selected one in the facts, so
    // it is compared separately.
    if (!(shape(now) == shape(*m_shownFacts)) || m_installer.canRun(ModelInstaller::activeManifest()) != m_showsTryIt)
        return false;
    QList<LocalAIModelCardInputs> inputs;
    // A first pass over the cards only compares. Updating starts after the last one has agreed, so
    // a mismatch cannot leave some cards new and others old.
    for (qsizetype index = 0; index < m_catalog.size(); ++index) {
        inputs.append(cardInputs(m_catalog.at(index)));
        if (!m_cards.at(index)->showsSameAs(inputs.last()))
            return false;
    }
    for (qsizetype index = 0; index < m_cards.size(); ++index)
        m_cards.at(index)->updateProgress(inputs.at(index).installState);
    // The snapshot with its real figures is kept; the blanking is applied again at the next
    // comparison.
    m_shownFacts = now;
    return true;
}

QWidget* LocalAISetupView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(new SheetLabel(
        QStringLiteral("Local AI Models"), DesignTokens::pageTitleFont, DesignTokens::textPrimary, header));
    titles->addWidget(new SheetLabel(QStringLiteral("Use private AI models inside this app."), DesignTokens::bodyFont,
        DesignTokens::textSecondary, header));
    row->addLayout(titles);
    row->addStretch(1);
    auto* close = new SheetButton(SheetButtonVariant::icon, {}, header);
    close->setObjectName(QStringLiteral("local-ai-close"));
    close->setSymbol(QStringLiteral("xmark"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    // Closing does not cancel an install; it only runs the caller's dismiss action.
    connect(close, &QAbstractButton::clicked, this, &LocalAISetupView::dismiss);
    row->addWidget(close, 0, Qt::AlignVCenter);
    m_close = close;
    return header;
}

QWidget* LocalAISetupView::makeReason()
{
    m_reason = new QWidget(this);
    m_reason->setObjectName(QStringLiteral("local-ai-reason"));
    auto* row = new QHBoxLayout(m_reason);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new SafeSymbol(QStringLiteral("info.circle"), {}, m_reason);
    icon->setGlyphSize(16);
    icon->setColor(DesignTokens::blue);
    row->addWidget(icon, 0, Qt::AlignTop);
    m_reasonText = wrappingLabel({}, DesignTokens::bodyMediumFont, DesignTokens::textPrimary, m_reason);
    m_reasonText->setObjectName(QStringLiteral("local-ai-reason-text"));
    row->addWidget(m_reasonText, 1);
    // Starts hidden and empty; setReason() shows it when there is something to say.
    m_reason->hide();
    return m_reason;
}

// An empty reason hides the row. The sheet's height is fixed, so it has to be measured again
// whenever the row appears, goes or wraps differently.
void LocalAISetupView::setReason(const QString& reason)
{
    m_reasonText->setText(reason);
    m_reason->setVisible(!reason.isEmpty());
    fitHeight();
}

// Asks about visibility relative to this view, so the answer is right even while the sheet itself
// is not on screen.
QString LocalAISetupView::reason() const { return m_reason->isVisibleTo(this) ? m_reasonText->text() : QString(); }

QWidget* LocalAISetupView::makePanel()
{
    // Decided by the active model, not the selected one: the formula is offered only when it could
    // be answered now.
    m_showsTryIt = m_installer.canRun(ModelInstaller::activeManifest());
    auto* content = new QWidget;
    if (m_showsTryIt) {
        auto* stack = new QVBoxLayout(content);
        stack->setContentsMargins(12, 12, 12, 12);
        stack->setSpacing(8);
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new SheetIconTile(QStringLiteral("sparkles"), {}, DesignTokens::plumDeep,
                           DesignTokens::secondaryBackground, 28, 6, content),
            0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(new SheetLabel(QStringLiteral("Try it in your spreadsheet"), DesignTokens::bodyMediumFont,
            DesignTokens::textPrimary, content));
        texts->addWidget(new SheetLabel(QStringLiteral("Type this formula into any cell, then press Return:"),
            DesignTokens::captionFont, DesignTokens::textSecondary, content));
        row->addLayout(texts, 1);
        stack->addLayout(row);
        stack->addWidget(new ExampleFormulaView(content));
    } else {
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(8);
        auto* shield = new SafeSymbol(QStringLiteral("shield.checkered"), {}, content);
        shield->setGlyphSize(18);
        shield->setColor(DesignTokens::plumDeep);
        row->addWidget(shield, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new SheetLabel(
            QStringLiteral("100% Secure & Private"), DesignTokens::bodyMediumFont, DesignTokens::textPrimary, content));
        // Too long for one line at the sheet's width, so it wraps and makes the panel's height
        // depend on the width.
        texts->addWidget(wrappingLabel(
            QStringLiteral("Your spreadsheet data is not sent to Zavovoz Cloud or external AI providers."),
            DesignTokens::captionFont, DesignTokens::textSecondary, content));
        row->addLayout(texts, 1);
    }
    auto* panel = new SheetPanelChrome(DesignTokens::appBackground, 8, DesignTokens::controlBorder, content, this);
    panel->setObjectName(m_showsTryIt ? QStringLiteral("local-ai-try-it") : QStringLiteral("local-ai-privacy"));
    return panel;
}

QWidget* LocalAISetupView::makeStatusLine(const LocalAISetupFacts& facts)
{
    const LocalAISetupRules::StatusLine line = LocalAISetupRules::statusLine(facts);
    // Kept even when no line is drawn; it is empty then.
    m_statusText = line.text;
    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("local-ai-status"));
    auto* row = new QHBoxLayout(status);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (line.kind == LocalAISetupRules::StatusLine::Kind::none) {
        // An empty row is still returned, so the footer can add it without a test. Being hidden
        // explicitly, it stays hidden when the footer is shown, and the layout leaves no gap for
        // it.
        status->hide();
        return status;
    }
    if (!line.symbol.isEmpty()) {
        auto* icon = new SafeSymbol(line.symbol, {}, status);
        icon->setObjectName(QStringLiteral("local-ai-status-symbol"));
        icon->setGlyphSize(14);
        icon->setColor(line.color);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    SheetLabel* text = wrappingLabel(line.text, DesignTokens::bodyFont, line.color, status);
    text->setObjectName(QStringLiteral("local-ai-status-text"));
    row->addWidget(text, 1, Qt::AlignVCenter);
    return status;
}

// Draws the status line and the buttons from one snapshot, so they cannot disagree with each
// other.
QWidget* LocalAISetupView::makeFooter()
{
    const LocalAISetupFacts current = facts();
    // The baseline for followProgressInPlace(). It has to be the same snapshot the widgets below
    // are made from.
    m_shownFacts = current;
    auto* footer = new QWidget(this);
    auto* stack = new QVBoxLayout(footer);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    QWidget* status = makeStatusLine(current);
    status->setParent(footer);
    stack->addWidget(status);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* primary
        = new SheetButton(SheetButtonVariant::primary, LocalAISetupRules::primaryButtonTitle(current), footer);
    primary->setObjectName(QStringLiteral("local-ai-primary"));
    primary->setEnabled(LocalAISetupRules::isPrimaryActionEnabled(current));
    primary->setToolTip(LocalAISetupRules::primaryButtonHelp(current));
    // The slot takes its own snapshot rather than this one, which may be out of date by the time
    // of the click.
    connect(primary, &QAbstractButton::clicked, this, &LocalAISetupView::performPrimaryAction);
    buttons->addWidget(primary);
    m_primary = primary;
    // Follows the selected entry, so a different model in memory does not bring up this button.
    if (LocalAISetupRules::showsUnload(current)) {
        auto* unload = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Unload from Memory"), footer);
        unload->setObjectName(QStringLiteral("local-ai-unload"));
        connect(unload, &QAbstractButton::clicked, this, [this] {
            if (m_actions.unloadModel)
                m_actions.unloadModel();
        });
        buttons->addWidget(unload);
        m_unload = unload;
    }
    if (LocalAISetupRules::showsCancel(current)) {
        auto* cancel = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"), footer);
        cancel->setObjectName(QStringLiteral("local-ai-cancel"));
        connect(cancel, &QAbstractButton::clicked, this, [this] { m_installer.cancelInstall(); });
        buttons->addWidget(cancel);
        m_cancel = cancel;
    }
    buttons->addStretch(1);
    stack->addLayout(buttons);
    return footer;
}

void LocalAISetupView::performPrimaryAction()
{
    // Rebuilds are deferred by a turn, so the button may still show an earlier state; the action
    // is chosen from the present one.
    const LocalAISetupFacts current = facts();
    switch (LocalAISetupRules::primaryAction(current)) {
    case LocalAISetupRules::PrimaryAction::nothing:
        return;
    case LocalAISetupRules::PrimaryAction::install:
        // The sheet stays open here, so the download can be followed and cancelled.
        m_installer.installSelectedModel();
        return;
    case LocalAISetupRules::PrimaryAction::activateAndDismiss:
        // The entry is already the selected one, so unlike use() there is no selection to change
        // first.
        m_installer.activate(current.selected.id);
        dismiss();
        return;
    case LocalAISetupRules::PrimaryAction::dismiss:
        dismiss();
        return;
    }
}

} // namespace zavovoz
