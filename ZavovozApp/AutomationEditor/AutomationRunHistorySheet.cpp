#include "AutomationEditor/AutomationRunHistorySheet.h"

#include "AutomationEditor/AutomationDateTimeText.h"

#include "Automation/AutomationAppRegistry.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Chips/SheetBadge.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "Support/TextServices.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

namespace zavovoz {

namespace {

constexpr qint64 runLimit = 50;

std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = TextServices::trimmed(*text);
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// A run's values and errors wrap and can be selected; titles and times stay on one line.
enum class Lines { one, wrapped };

SheetLabel* label(const QString& text, FontToken font, ColorToken color, Lines lines = Lines::one)
{
    auto* shown = new SheetLabel(text, font, color);
    shown->setTextFormat(Qt::PlainText);
    if (lines == Lines::wrapped) {
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return shown;
}

QString capitalisedWords(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& character : result) {
        if (wordStart && character.isLetter())
            character = character.toUpper();
        wordStart = !character.isLetterOrNumber();
    }
    return result;
}

} // namespace

// --- one run ---

QString AutomationRunHistoryRow::statusTitle(const QString& status)
{
    if (status == QLatin1String("succeeded"))
        return QStringLiteral("Succeeded");
    if (status == QLatin1String("skipped"))
        return QStringLiteral("Skipped");
    if (status == QLatin1String("failed"))
        return QStringLiteral("Failed");
    return capitalisedWords(status);
}

AutomationRunHistoryRow::Tone AutomationRunHistoryRow::statusTone(const QString& status)
{
    return status == QLatin1String("succeeded") ? Tone::success : Tone::warning;
}

QString AutomationRunHistoryRow::actionTitle(const QString& actionKind)
{
    static const QList<QPair<QString, QString>> titles {
        { QStringLiteral("updateField"), QStringLiteral("Update field") },
        { QStringLiteral("createRecord"), QStringLiteral("Create record") },
        { QStringLiteral("app"), QStringLiteral("App action") },
        { QStringLiteral("httpRequest"), QStringLiteral("HTTP request") },
        { QStringLiteral("browseWeb"), QStringLiteral("Browse web") },
        { QStringLiteral("useAI"), QStringLiteral("Use AI") },
        { QStringLiteral("showNotification"), QStringLiteral("Notification") },
    };
    for (const auto& [kind, title] : titles)
        if (kind == actionKind)
            return title;
    return actionKind;
}

std::optional<QString> AutomationRunHistoryRow::durationText(const std::optional<qint64>& durationMS)
{
    if (!durationMS)
        return std::nullopt;
    if (*durationMS > 999)
        return QString::asprintf("%.1f s", double(*durationMS) / 1000.0);
    return QString::number(*durationMS) + QStringLiteral(" ms");
}

std::optional<QString> AutomationRunHistoryRow::renderedValueText(const AutomationRunLogItem& run)
{
    return nonBlank(run.renderedValue);
}

std::optional<QString> AutomationRunHistoryRow::valueChangeText(const AutomationRunLogItem& run)
{
    // A computed value stands for the cell, also a blank one.
    const std::optional<QString> newValue = run.newComputedValue ? run.newComputedValue : run.newRawValue;
    const std::optional<QString> shownNew = nonBlank(newValue);
    if (!shownNew)
        return std::nullopt;
    const std::optional<QString> shownOld = nonBlank(run.oldComputedValue ? run.oldComputedValue : run.oldRawValue);
    if (!shownOld)
        return QStringLiteral("Set value: ") + *shownNew;
    return QStringLiteral("Changed value: ") + *shownOld + QStringLiteral(" -> ") + *shownNew;
}

std::optional<QString> AutomationRunHistoryRow::errorText(const AutomationRunLogItem& run)
{
    return nonBlank(run.errorMessage);
}

QString AutomationRunHistoryRow::relativeTimeText(const QDateTime& time, const QDateTime& now)
{
    const qint64 seconds = time.secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = std::llabs(seconds);
    if (span == 0)
        return QStringLiteral("now");
    struct Unit {
        qint64 seconds;
        const char* name;
        const char* lastOne; // "yesterday", "last week"; none: "1 unit ago"
        const char* nextOne;
    };
    static constexpr Unit units[] = {
        { 365 * 86400, "year", "last year", "next year" },
        { 30 * 86400, "month", "last month", "next month" },
        { 7 * 86400, "week", "last week", "next week" },
        { 86400, "day", "yesterday", "tomorrow" },
        { 3600, "hour", nullptr, nullptr },
        { 60, "minute", nullptr, nullptr },
        { 1, "second", nullptr, nullptr },
    };
    for (const Unit& unit : units) {
        const qint64 count = span / unit.seconds;
        if (count == 0)
            continue;
        if (count == 1 && unit.lastOne)
            return QString::fromLatin1(past ? unit.lastOne : unit.nextOne);
        const QString amount
            = QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(unit.name) + (count == 1 ? "" : "s");
        return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
    }
    return QStringLiteral("now");
}

AutomationRunHistoryRow::AutomationRunHistoryRow(const AutomationRunLogItem& run, const QDateTime& now, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("automation-run-history-row"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 12, 24, 12);
    column->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    const SheetBadge::Tone tone
        = statusTone(run.status) == Tone::success ? SheetBadge::Tone::success : SheetBadge::Tone::warning;
    top->addWidget(new SheetBadge(statusTitle(run.status), tone, DesignTokens::appBackground), 0, Qt::AlignTop);
    auto* title = label(actionTitle(run.actionKind), DesignTokens::bodyFont, DesignTokens::textPrimary);
    title->setObjectName(QStringLiteral("automation-run-history-action"));
    top->addWidget(title, 0, Qt::AlignTop);
    top->addStretch(1);
    auto* times = new QVBoxLayout;
    times->setSpacing(2);
    times->addWidget(
        label(relativeTimeText(run.startedAt, now), DesignTokens::captionFont, DesignTokens::textSecondary), 0,
        Qt::AlignRight);
    times->addWidget(
        label(AutomationDateTimeText::dateAtTime(run.startedAt), DesignTokens::captionFont, DesignTokens::textTertiary),
        0, Qt::AlignRight);
    if (const std::optional<QString> duration = durationText(run.durationMS))
        times->addWidget(label(*duration, DesignTokens::captionFont, DesignTokens::textTertiary), 0, Qt::AlignRight);
    top->addLayout(times);
    column->addLayout(top);

    if (const std::optional<QString> value = renderedValueText(run))
        column->addWidget(label(*value, DesignTokens::bodyFont, DesignTokens::textSecondary, Lines::wrapped));
    if (const std::optional<QString> change = valueChangeText(run))
        column->addWidget(label(*change, DesignTokens::captionFont, DesignTokens::textTertiary, Lines::wrapped));
    if (const std::optional<QString> error = errorText(run))
        column->addWidget(label(*error, DesignTokens::captionFont, DesignTokens::coral, Lines::wrapped));
}

QStringList AutomationRunHistoryRow::texts() const
{
    QStringList shown;
    for (const SheetBadge* badge : findChildren<SheetBadge*>())
        shown.append(badge->accessibleName());
    for (const SheetLabel* text : findChildren<SheetLabel*>())
        shown.append(text->text());
    return shown;
}

// --- the latest webhook request ---

QString AutomationWebhookLatestRequestSummary::prettyPayload(const QString& payload)
{
    // Only an object or an array is laid out again; a bare value reads best as it came.
    const QString trimmed = TextServices::trimmed(payload);
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('[')))
        if (const std::optional<QString> pretty = AutomationAppRegistry::prettyResponseText(payload))
            return *pretty;
    return payload;
}

QString AutomationWebhookLatestRequestSummary::receivedAtText(qint64 receivedAt)
{
    return AutomationDateTimeText::dateAtTime(QDateTime::fromMSecsSinceEpoch(receivedAt));
}

AutomationWebhookLatestRequestSummary::AutomationWebhookLatestRequestSummary(
    const QString& payload, qint64 receivedAt, QWidget* parent)
    : QWidget(parent)
    , m_payload(new SheetLabel(prettyPayload(payload), DesignTokens::captionFont, DesignTokens::textPrimary))
{
    setObjectName(QStringLiteral("automation-run-history-latest-request"));
    setMaximumWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(label(QStringLiteral("Latest request"), DesignTokens::captionFont, DesignTokens::textSecondary));
    heading->addStretch(1);
    heading->addWidget(label(receivedAtText(receivedAt), DesignTokens::captionFont, DesignTokens::textTertiary));
    column->addLayout(heading);

    m_payload->setObjectName(QStringLiteral("automation-run-history-payload"));
    m_payload->setTextFormat(Qt::PlainText);
    m_payload->setWordWrap(true);
    m_payload->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_payload->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_payload->setAccessibleName(QStringLiteral("Latest webhook request payload"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // In pixels, as the app's other fonts are sized: a size in typographic points would come out
    // a third larger on a 96 dpi screen.
    mono.setPixelSize(12);
    m_payload->setFont(mono);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_payload);
    scroll->viewport()->setAutoFillBackground(false);
    m_payload->setAutoFillBackground(false);
    // At most 136 high; a short payload takes only its lines (at the widest the box gets).
    scroll->setFixedHeight(std::min(136, m_payload->heightForWidth(520 - 16)));
    auto* padded = new QWidget;
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(8, 8, 8, 8);
    paddedLayout->addWidget(scroll);
    column->addWidget(new SheetPanelChrome(DesignTokens::secondaryBackground, 6, DesignTokens::controlBorder, padded));
}

// --- the sheet ---

AutomationRunHistorySheet::AutomationRunHistorySheet(
    AutomationRunHistorySource& source, const QUuid& automationID, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
    , m_automationID(automationID)
    , m_dismiss(std::move(dismiss))
    , m_subtitle(label(QString(), DesignTokens::captionFont, DesignTokens::textSecondary))
    , m_refresh(new SheetButton(SheetButtonVariant::outline, QStringLiteral("Refresh")))
    , m_close(new SheetButton(SheetButtonVariant::outline, QStringLiteral("Close")))
{
    setObjectName(QStringLiteral("automation-run-history"));
    setFixedSize(820, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleBar = new QHBoxLayout;
    titleBar->setContentsMargins(24, 16, 24, 16);
    titleBar->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(label(QStringLiteral("Run history"), DesignTokens::pageTitleFont, DesignTokens::textPrimary));
    m_subtitle->setObjectName(QStringLiteral("automation-run-history-subtitle"));
    titles->addWidget(m_subtitle);
    titleBar->addLayout(titles);
    titleBar->addStretch(1);
    m_refresh->setObjectName(QStringLiteral("automation-run-history-refresh"));
    m_refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    connect(m_refresh, &QAbstractButton::clicked, this, &AutomationRunHistorySheet::reload);
    titleBar->addWidget(m_refresh, 0, Qt::AlignVCenter);
    m_close->setObjectName(QStringLiteral("automation-run-history-close"));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_dismiss)
            m_dismiss();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, m_close, &QAbstractButton::click);
    titleBar->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addLayout(titleBar);
    column->addWidget(new HairlineDivider);
    m_contentHolder = new QVBoxLayout;
    m_contentHolder->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_contentHolder, 1);

    m_queueIdle = !m_source.isAutomationQueueBusy();
    m_source.watch(
        this, [this] { showRuns(); }, [this] { queueChanged(); });
    Appearance::repaintOnChange(this);
    showRuns();
}

void AutomationRunHistorySheet::setAutomationID(const QUuid& automationID)
{
    if (automationID == m_automationID)
        return;
    m_automationID = automationID;
    m_runs.clear();
    if (isVisible())
        reload();
    else
        showRuns();
}

bool AutomationRunHistorySheet::isWebhookAutomation() const
{
    return m_source.automationTriggerKind(m_automationID) == AutomationTriggerKind::webhookReceived;
}

QString AutomationRunHistorySheet::subtitle(qsizetype runCount)
{
    if (runCount == 0)
        return QStringLiteral("No runs recorded");
    if (runCount == 1)
        return QStringLiteral("Showing the latest run");
    return QStringLiteral("Showing the latest ") + QString::number(runCount) + QStringLiteral(" runs");
}

void AutomationRunHistorySheet::reload()
{
    if (isWebhookAutomation())
        m_source.loadAutomationWebhook(m_automationID);
    m_runs = m_source.automationRunLog(m_automationID, runLimit);
    m_source.markAutomationRunHistorySeen(m_automationID);
    showRuns();
}

QList<AutomationRunHistoryRow*> AutomationRunHistorySheet::rows() const
{
    return m_content ? m_content->findChildren<AutomationRunHistoryRow*>() : QList<AutomationRunHistoryRow*>();
}

void AutomationRunHistorySheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        reload();
}

void AutomationRunHistorySheet::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), DesignTokens::appBackground.resolved());
}

void AutomationRunHistorySheet::queueChanged()
{
    const bool idle = !m_source.isAutomationQueueBusy();
    const bool becameIdle = idle && !m_queueIdle;
    m_queueIdle = idle;
    if (becameIdle && isVisible())
        reload();
}

void AutomationRunHistorySheet::showRuns()
{
    const bool webhook = isWebhookAutomation();
    m_subtitle->setText(subtitle(m_runs.size()));
    m_refresh->setEnabled(!(webhook && m_source.isLoadingAutomationWebhook(m_automationID)));
    if (m_content) {
        m_contentHolder->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_emptyDescription.clear();
    m_latestRequest.clear();

    m_content = m_runs.isEmpty() ? makeEmptyState(webhook) : makeRunList();
    m_contentHolder->addWidget(m_content);
}

// The runs, newest first, apart by hairlines.
QWidget* AutomationRunHistorySheet::makeRunList() const
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("automation-run-history-list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        rows->addWidget(new AutomationRunHistoryRow(m_runs.at(i), now));
        if (i + 1 < m_runs.size())
            rows->addWidget(new HairlineDivider);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// "No runs yet" and, for a webhook that has had a request, that request.
QWidget* AutomationRunHistorySheet::makeEmptyState(bool webhook)
{
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("automation-run-history-empty"));
    auto* column = new QVBoxLayout(empty);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    auto* panel = new QWidget;
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(8);
    auto* symbol = new SafeSymbol(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("clock"));
    symbol->setColor(DesignTokens::textTertiary);
    panelColumn->addWidget(symbol, 0, Qt::AlignHCenter);
    panelColumn->addWidget(label(QStringLiteral("No runs yet"), DesignTokens::headlineFont, DesignTokens::textPrimary),
        0, Qt::AlignHCenter);
    auto* description = label(webhook ? QStringLiteral("Runs appear here after an action runs.")
                                      : QStringLiteral("Runs appear here after this automation runs."),
        DesignTokens::bodyFont, DesignTokens::textSecondary);
    description->setObjectName(QStringLiteral("automation-run-history-empty-description"));
    panelColumn->addWidget(description, 0, Qt::AlignHCenter);
    m_emptyDescription = description;
    column->addWidget(panel, 0, Qt::AlignHCenter);
    if (webhook) {
        const std::optional<cloud::ZavovozCloudAutomationWebhook> hook = m_source.automationWebhook(m_automationID);
        const std::optional<QString> payload = hook ? nonBlank(hook->samplePayloadJSON) : std::nullopt;
        if (payload && hook->sampleReceivedAt) {
            auto* latest = new AutomationWebhookLatestRequestSummary(*payload, *hook->sampleReceivedAt);
            latest->setMinimumWidth(520);
            column->addWidget(latest, 0, Qt::AlignHCenter);
            m_latestRequest = latest;
        }
    }
    column->addStretch(1);
    return empty;
}

} // namespace zavovoz
