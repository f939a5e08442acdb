#include "AutomationEditor/AutomationWebhookTriggerSetupView.h"

#include "AutomationEditor/AutomationDateTimeText.h"

#include "AutomationEditor/AutomationSidebarSection.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "Support/UuidText.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

// The address on one line, cut in its middle to whatever width its row gives it; the copy
// button copies it whole.
class MiddleElidedAddress : public SheetLabel {
public:
    explicit MiddleElidedAddress(const QString& url)
        : SheetLabel(url, DesignTokens::bodyFont, DesignTokens::textPrimary)
        , m_url(url)
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        SheetLabel::resizeEvent(event);
        setText(fontMetrics().elidedText(m_url, Qt::ElideMiddle, contentsRect().width()));
    }

private:
    QString m_url;
};

} // namespace
namespace {

constexpr int copyFeedbackMilliseconds = 1600;

QWidget* limited(QWidget* widget, int maxWidth)
{
    widget->setMaximumWidth(maxWidth);
    return widget;
}

SheetInlineHint* hint(const QString& text, SheetInlineHint::Tone tone, const QString& name)
{
    auto* view = new SheetInlineHint(text, tone);
    view->setObjectName(name);
    view->textLabel()->setWordWrap(true);
    return view;
}

// A switch: a capsule, green with the knob at the end while on, the subtle fill while off.
class WebhookSwitch : public QAbstractButton {
public:
    WebhookSwitch()
    {
        setCheckable(true);
        setFixedSize(34, 20);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return { 34, 20 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.45);
        const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(isChecked() ? Qt::NoPen : QPen(DesignTokens::controlBorder.resolved(), 1));
        painter.setBrush(isChecked() ? DesignTokens::green.resolved() : DesignTokens::secondaryBackground.resolved());
        painter.drawRoundedRect(body, body.height() / 2, body.height() / 2);
        const qreal knob = body.height() - 4;
        const qreal x = isChecked() ? body.right() - 2 - knob : body.left() + 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::white.resolved());
        painter.drawEllipse(QRectF(x, body.top() + 2, knob, knob));
    }
};

} // namespace

AutomationWebhookTriggerSetupView::AutomationWebhookTriggerSetupView(
    TriggerFormStore& store, const Automation& automation, int contentMaxWidth, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_automation(automation)
    , m_contentMaxWidth(contentMaxWidth)
    , m_stack(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("trigger-form-webhook"));
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_store.watch(this, [this] { storeChanged(); });
    rebuild();
}

void AutomationWebhookTriggerSetupView::setAutomation(const Automation& automation)
{
    m_automation = automation;
    storeChanged();
}

std::optional<QString> AutomationWebhookTriggerSetupView::webhookURL(
    const std::optional<cloud::ZavovozCloudAutomationWebhook>& webhook)
{
    if (!webhook || !webhook->webhookUrl)
        return std::nullopt;
    const QString url = webhook->webhookUrl->trimmed();
    return url.isEmpty() ? std::nullopt : std::optional<QString>(url);
}

QString AutomationWebhookTriggerSetupView::prettyPrintedPayload(const QString& payload)
{
    const QString trimmed = payload.trimmed();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull())
        return trimmed;
    // The writer keeps an object's members in key order.
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented)).trimmed();
}

QString AutomationWebhookTriggerSetupView::blockedMessage(bool hasReceivedSample, const QString& validationMessage)
{
    return (hasReceivedSample ? QStringLiteral("Data was received, but this automation will not run")
                              : QStringLiteral("This automation will not run"))
        + QStringLiteral(" until this is fixed: ") + validationMessage;
}

QString AutomationWebhookTriggerSetupView::taskKey(
    const std::optional<QUuid>& cloudProjectID, const QUuid& automationID)
{
    return (cloudProjectID ? UuidText::format(*cloudProjectID) : QStringLiteral("none")) + QStringLiteral("-")
        + UuidText::format(automationID);
}

QString AutomationWebhookTriggerSetupView::formattedReceivedAt(qint64 milliseconds)
{
    return AutomationDateTimeText::dateAtTime(QDateTime::fromMSecsSinceEpoch(milliseconds));
}

AutomationWebhookTriggerSetupView::Shown AutomationWebhookTriggerSetupView::shown() const
{
    Shown now;
    now.webhook = m_store.automationWebhook(m_automation.id);
    now.isBusy = m_store.isWebhookOperationRunning(m_automation.id);
    now.hasCloudProject = m_store.activeCloudProjectID().has_value();
    if (now.webhook)
        now.validation = m_store.automationValidation(m_automation);
    now.isEnabled = m_automation.isEnabled;
    now.didCopyURL = m_didCopyURL;
    return now;
}

void AutomationWebhookTriggerSetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadIfKeyChanged();
}

void AutomationWebhookTriggerSetupView::loadIfKeyChanged()
{
    const std::optional<QUuid> project = m_store.activeCloudProjectID();
    const QString key = taskKey(project, m_automation.id);
    if (m_loadedKey == key)
        return;
    m_loadedKey = key;
    if (project)
        m_store.loadAutomationWebhook(m_automation.id);
}

void AutomationWebhookTriggerSetupView::storeChanged()
{
    if (isVisible())
        loadIfKeyChanged();
    scheduleRebuild();
}

void AutomationWebhookTriggerSetupView::scheduleRebuild()
{
    queueAutomationFormRebuild(this, m_rebuildPending, [this] {
        if (m_built != shown())
            rebuild();
    });
}

void AutomationWebhookTriggerSetupView::rebuild()
{
    const Shown now = shown();
    m_built = now;
    auto* next = new QWidget;
    auto* body = new QVBoxLayout(next);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    if (const std::optional<QString> url = webhookURL(now.webhook)) {
        body->addWidget(limited(urlSection(now, *url), m_contentMaxWidth));
        body->addWidget(limited(enabledRow(now), m_contentMaxWidth));
        body->addWidget(limited(latestRequestRow(now), m_contentMaxWidth));
        const QString payload = now.webhook->samplePayloadJSON.value_or(QString()).trimmed();
        if (!payload.isEmpty() && now.webhook->sampleReceivedAt)
            body->addWidget(limited(payloadPanel(payload, *now.webhook->sampleReceivedAt), m_contentMaxWidth));
        if (QWidget* status = statusSection(now))
            body->addWidget(limited(status, m_contentMaxWidth));
    } else
        body->addWidget(createPrompt(now));
    replaceAutomationFormContent(m_stack, m_content, next);
}

QWidget* AutomationWebhookTriggerSetupView::createPrompt(const Shown& now)
{
    auto* prompt = new QWidget;
    auto* column = new QVBoxLayout(prompt);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(hint(QStringLiteral("Create a Cloud webhook URL, then send JSON to it from another app."),
        SheetInlineHint::Tone::warning, QStringLiteral("webhook-create-hint")));
    auto* create = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Create webhook URL"));
    create->setObjectName(QStringLiteral("webhook-create"));
    create->setSymbol(QStringLiteral("link.badge.plus"));
    create->setEnabled(!now.isBusy);
    connect(create, &QAbstractButton::clicked, this, [this] { m_store.createAutomationWebhook(m_automation.id); });
    column->addWidget(create, 0, Qt::AlignLeft);
    return prompt;
}

QWidget* AutomationWebhookTriggerSetupView::urlSection(const Shown& now, const QString& url)
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    header->addWidget(
        new SheetLabel(QStringLiteral("Webhook URL"), DesignTokens::captionFont, DesignTokens::textSecondary));
    header->addStretch(1);
    auto* more = new SheetButton(SheetButtonVariant::icon);
    more->setObjectName(QStringLiteral("webhook-menu"));
    more->setSymbol(QStringLiteral("ellipsis"));
    more->setToolTip(QStringLiteral("More webhook URL actions"));
    more->setAccessibleName(QStringLiteral("Webhook URL options"));
    more->setEnabled(!now.isBusy);
    auto* menu = new QMenu(more);
    QAction* reset = menu->addAction(menuSymbolIcon(u"arrow.clockwise"), QStringLiteral("Reset URL…"));
    reset->setObjectName(QStringLiteral("webhook-reset-item"));
    reset->setData(QStringLiteral("arrow.clockwise"));
    connect(reset, &QAction::triggered, this, [this] { confirmReset(); });
    connect(more, &QAbstractButton::clicked, more,
        [more, menu] { menu->popup(more->mapToGlobal(QPoint(0, more->height()))); });
    header->addWidget(more);
    column->addLayout(header);

    auto* box = new SheetInputContainerChrome(SheetFieldSize::regular);
    box->setSpacing(4);
    box->setFill(DesignTokens::appBackground);
    auto* address = new MiddleElidedAddress(url);
    address->setObjectName(QStringLiteral("webhook-url"));
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    address->setToolTip(url);
    box->addWidget(address, 1);
    auto* copy = SheetButton::inputAccessory(m_didCopyURL ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"),
        m_didCopyURL ? QStringLiteral("Webhook URL copied") : QStringLiteral("Copy webhook URL"));
    copy->setObjectName(QStringLiteral("webhook-copy"));
    copy->setToolTip(QStringLiteral("Copy this URL to paste into another app."));
    connect(copy, &QAbstractButton::clicked, this, [this, url] { copyWebhookURL(url); });
    box->addWidget(copy);
    column->addWidget(box);
    return section;
}

void AutomationWebhookTriggerSetupView::copyWebhookURL(const QString& url)
{
    QGuiApplication::clipboard()->setText(url);
    m_store.setStatusText(QStringLiteral("Copied webhook URL"));
    m_didCopyURL = true;
    scheduleRebuild();
    // Every copy clears the feedback on its own time; a later copy does not cancel it.
    QTimer::singleShot(copyFeedbackMilliseconds, this, [this] {
        m_didCopyURL = false;
        scheduleRebuild();
    });
}

void AutomationWebhookTriggerSetupView::confirmReset()
{
    if (m_resetConfirmation)
        return;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Reset webhook URL?"),
        QStringLiteral("Reset webhook URL?"), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("webhook-reset-confirmation"));
    box->setInformativeText(
        QStringLiteral("The current URL will stop working. Update any app that sends requests to this webhook."));
    QPushButton* reset = box->addButton(QStringLiteral("Reset URL"), QMessageBox::DestructiveRole);
    reset->setObjectName(QStringLiteral("webhook-reset-confirm"));
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole)
        ->setObjectName(QStringLiteral("webhook-reset-cancel"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QMessageBox::finished, this, [this, box, reset] {
        if (box->clickedButton() == reset)
            m_store.resetAutomationWebhook(m_automation.id);
    });
    m_resetConfirmation = box;
    box->open();
}

QWidget* AutomationWebhookTriggerSetupView::enabledRow(const Shown& now)
{
    const bool active = now.webhook && now.webhook->isActive();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new SheetLabel(active ? QStringLiteral("Webhook is active") : QStringLiteral("Webhook is disabled"),
        DesignTokens::captionFont, active ? DesignTokens::green : DesignTokens::textSecondary);
    title->setObjectName(QStringLiteral("webhook-enabled-title"));
    auto* subtitle
        = new SheetLabel(active ? QStringLiteral("Turn off pauses incoming requests without changing the URL.")
                                : QStringLiteral("Turn on starts receiving requests again."),
            DesignTokens::captionFont, DesignTokens::textTertiary);
    subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    layout->addSpacing(12);
    if (now.isBusy) {
        auto* spinner = new SheetProgressSpinner;
        spinner->setObjectName(QStringLiteral("webhook-spinner"));
        layout->addWidget(spinner);
    }
    auto* toggle = new WebhookSwitch;
    toggle->setObjectName(QStringLiteral("webhook-switch"));
    toggle->setAccessibleName(QStringLiteral("Webhook active"));
    toggle->setChecked(active);
    toggle->setEnabled(!now.isBusy);
    toggle->setToolTip(active ? QStringLiteral("Stop accepting webhook requests without changing the URL.")
                              : QStringLiteral("Start accepting webhook requests again."));
    connect(toggle, &QAbstractButton::clicked, this, [this, toggle](bool on) {
        const auto webhook = m_store.automationWebhook(m_automation.id);
        const bool isActive = webhook && webhook->isActive();
        // The switch shows the stored status; the store's answer moves it.
        toggle->setChecked(isActive);
        if (webhook && on != isActive)
            m_store.setAutomationWebhookEnabled(m_automation.id, on);
    });
    layout->addWidget(toggle);
    return row;
}

QWidget* AutomationWebhookTriggerSetupView::latestRequestRow(const Shown& now)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const std::optional<qint64> received = now.webhook->sampleReceivedAt;
    layout->addWidget(received
            ? hint(QStringLiteral("JSON received ") + formattedReceivedAt(*received) + QStringLiteral("."),
                SheetInlineHint::Tone::success, QStringLiteral("webhook-latest-hint"))
            : hint(QStringLiteral("Waiting for a JSON request."), SheetInlineHint::Tone::info,
                QStringLiteral("webhook-latest-hint")),
        1);
    layout->addSpacing(8);
    auto* refresh = new SheetButton(SheetButtonVariant::icon);
    refresh->setObjectName(QStringLiteral("webhook-refresh"));
    refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    refresh->setToolTip(QStringLiteral("Refresh the latest webhook request."));
    refresh->setAccessibleName(QStringLiteral("Refresh latest webhook request"));
    refresh->setEnabled(!now.isBusy);
    connect(refresh, &QAbstractButton::clicked, this, [this] { m_store.loadAutomationWebhook(m_automation.id); });
    layout->addWidget(refresh);
    return row;
}

QWidget* AutomationWebhookTriggerSetupView::payloadPanel(const QString& payload, qint64 receivedAt)
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(
        new SheetLabel(QStringLiteral("Latest request"), DesignTokens::captionFont, DesignTokens::textSecondary));
    header->addStretch(1);
    header->addWidget(
        new SheetLabel(formattedReceivedAt(receivedAt), DesignTokens::captionFont, DesignTokens::textTertiary));
    column->addLayout(header);

    auto* text = new SheetLabel(prettyPrintedPayload(payload), DesignTokens::captionFont, DesignTokens::textPrimary);
    text->setObjectName(QStringLiteral("webhook-payload"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    text->setFont(mono);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("webhook-payload-scroll"));
    scroll->setAccessibleName(QStringLiteral("Latest webhook request payload"));
    scroll->setWidget(text);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    text->setAutoFillBackground(false);
    // The scroll view is at most 148 high; the 8-point padding around it stays put as it scrolls.
    scroll->setMaximumHeight(148);
    auto* padding = new QWidget;
    auto* padded = new QVBoxLayout(padding);
    padded->setContentsMargins(8, 8, 8, 8);
    padded->addWidget(scroll);
    auto* box = new SheetPanelChrome(DesignTokens::secondaryBackground, 6, DesignTokens::controlBorder, padding);
    box->setObjectName(QStringLiteral("webhook-payload-panel"));
    box->setMaximumHeight(148 + 2 * 8);
    column->addWidget(box);
    return panel;
}

QWidget* AutomationWebhookTriggerSetupView::statusSection(const Shown& now)
{
    if (!now.webhook)
        return nullptr;
    if (!now.validation.isRunnable)
        return hint(blockedMessage(now.webhook->sampleReceivedAt.has_value(), now.validation.message),
            SheetInlineHint::Tone::warning, QStringLiteral("webhook-status-hint"));
    if (!now.isEnabled)
        return hint(QStringLiteral("Turn on the automation to run actions for future requests."),
            SheetInlineHint::Tone::info, QStringLiteral("webhook-status-hint"));
    return nullptr;
}

} // namespace zavovoz
