#include "AutomationEditor/AutomationAppConnectionViews.h"

#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationAppRegistry.h"
#include "AutomationEditor/ActionFormModel.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "Support/PoolTask.h"
#include "Support/TextServices.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QThreadPool>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

using Registry = AutomationAppRegistry;

// A one-line field in the kit's chrome under its title, at most 360 wide; `onEdit` hears typing.
QWidget* credentialField(const QString& title, const QString& placeholder, const QString& text, bool isSecret,
    QLineEdit*& field, std::function<void(const QString&)> onEdit)
{
    auto* chrome = new SheetTextFieldChrome(SheetFieldSize::regular);
    chrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    field = chrome->lineEdit();
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(title);
    field->setText(text);
    if (isSecret) {
        field->setEchoMode(QLineEdit::Password);
        // No copy out of a secret field, nor a guess of its text from the system's input help.
        field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    }
    QObject::connect(field, &QLineEdit::textEdited, field, std::move(onEdit));
    auto* formField = new SheetFormField(title, DesignTokens::captionFont, chrome);
    formField->setMaximumWidth(360);
    return formField;
}

SheetButton* closeButton(const std::function<void()>& onCancel)
{
    auto* close = new SheetButton(SheetButtonVariant::icon);
    close->setObjectName(QStringLiteral("connection-close"));
    close->setSymbol(QStringLiteral("xmark"));
    close->setAccessibleName(QStringLiteral("Close connection setup"));
    close->setToolTip(QStringLiteral("Close connection setup"));
    QObject::connect(close, &QAbstractButton::clicked, close, onCancel);
    return close;
}

SheetLabel* messageLabel(const QString& text)
{
    auto* label = new SheetLabel(text, DesignTokens::captionFont, DesignTokens::textSecondary);
    label->setObjectName(QStringLiteral("connection-message"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QVBoxLayout* verticalStack(QWidget* owner, int spacing)
{
    auto* stack = new QVBoxLayout(owner);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(spacing);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Its fields have fixed heights: a form taller than its scroll area must not squeeze them.
    owner->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return stack;
}

// The save or link button, then the close button when there is a cancel.
QHBoxLayout* buttonRow(SheetButton* main, const std::function<void()>& onCancel, SheetButton*& close)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(main, 0, Qt::AlignVCenter);
    if (onCancel) {
        close = closeButton(onCancel);
        row->addWidget(close, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return row;
}

bool isBlank(const QString& text) { return TextServices::trimmed(text).isEmpty(); }

} // namespace

// --- Quorvane ---

AutomationQuorvaneConnectionView::AutomationQuorvaneConnectionView(
    ActionFormModel& model, std::function<void()> onSaved, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_onSaved(std::move(onSaved))
    , m_save(new SheetButton(SheetButtonVariant::outline, QStringLiteral("Save API key")))
{
    setObjectName(QStringLiteral("quorvane-connection"));
    QVBoxLayout* stack = verticalStack(this, 8);
    const ActionFormState& s = model.state();
    stack->addWidget(credentialField(QStringLiteral("API key"), QStringLiteral("Quorvane API key"), s.quorvaneAPIKey,
        true, m_key, [this](const QString& text) {
            m_model.update([&](ActionFormState& state) { state.quorvaneAPIKey = text; });
            m_save->setEnabled(!isBlank(text));
        }));
    m_save->setObjectName(QStringLiteral("connection-save"));
    m_save->setSymbol(QStringLiteral("key"));
    m_save->setEnabled(!isBlank(s.quorvaneAPIKey));
    connect(m_save, &QAbstractButton::clicked, this, &AutomationQuorvaneConnectionView::save);
    stack->addLayout(buttonRow(m_save, onCancel, m_close));
    if (s.quorvaneConnectionMessage)
        stack->addWidget(messageLabel(*s.quorvaneConnectionMessage));
}

void AutomationQuorvaneConnectionView::save()
{
    const std::optional<QString> message = m_model.store().saveQuorvaneAPIKey(m_model.state().quorvaneAPIKey);
    if (message) {
        m_model.update([&](ActionFormState& state) { state.quorvaneConnectionMessage = message; });
        return;
    }
    m_model.update([](ActionFormState& state) {
        state.quorvaneAPIKey.clear();
        state.quorvaneConnectionMessage.reset();
    });
    m_key->clear();
    if (m_onSaved)
        m_onSaved();
}

// --- PostHog ---

AutomationPostHogConnectionView::AutomationPostHogConnectionView(ActionFormModel& model, Memory memory,
    std::function<void()> onSaved, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_memory(memory ? std::move(memory) : std::make_shared<std::optional<SavedState>>())
    , m_onSaved(std::move(onSaved))
    , m_save(new SheetButton(SheetButtonVariant::outline, QStringLiteral("Save connection")))
{
    setObjectName(QStringLiteral("posthog-connection"));
    QVBoxLayout* stack = verticalStack(this, 12);
    const ActionFormState& s = model.state();
    const auto edited = [this](QString ActionFormState::*member) {
        return [this, member](const QString& text) {
            m_model.update([&](ActionFormState& state) { state.*member = text; });
            updateSaveButton();
        };
    };
    if (isQuery()) {
        stack->addWidget(credentialField(QStringLiteral("Project ID"), QStringLiteral("12345"), s.postHogProjectID,
            false, m_projectID, edited(&ActionFormState::postHogProjectID)));
        stack->addWidget(credentialField(QStringLiteral("Personal API key"), QStringLiteral("Personal API key"),
            s.postHogPersonalAPIKey, true, m_personalKey, edited(&ActionFormState::postHogPersonalAPIKey)));
    } else {
        stack->addWidget(credentialField(QStringLiteral("Project API key"), QStringLiteral("Project API key"),
            s.postHogProjectToken, true, m_projectToken, edited(&ActionFormState::postHogProjectToken)));
    }
    auto* region = new AutomationTextDropdownField(QStringLiteral("Region"), QStringLiteral("Choose region"),
        { { QStringLiteral("eu"), QStringLiteral("eu"), QStringLiteral("EU") },
            { QStringLiteral("us"), QStringLiteral("us"), QStringLiteral("US") } },
        s.postHogRegion, 160);
    region->setObjectName(QStringLiteral("posthog-region"));
    connect(region, &AutomationTextDropdownField::selected, this,
        [this](const QString& value) { m_model.update([&](ActionFormState& state) { state.postHogRegion = value; }); });
    stack->addWidget(region);
    m_save->setObjectName(QStringLiteral("connection-save"));
    m_save->setSymbol(QStringLiteral("key"));
    connect(m_save, &QAbstractButton::clicked, this, &AutomationPostHogConnectionView::save);
    stack->addLayout(buttonRow(m_save, onCancel, m_close));
    if (s.postHogConnectionMessage)
        stack->addWidget(messageLabel(*s.postHogConnectionMessage));
    updateSaveButton();
    if (!*m_memory)
        loadSavedState();
}

bool AutomationPostHogConnectionView::isQuery() const
{
    return m_model.state().appActionID == Registry::postHogFetchActionID;
}

void AutomationPostHogConnectionView::updateSaveButton()
{
    const ActionFormState& s = m_model.state();
    const bool disabled = isQuery()
        ? isBlank(s.postHogProjectID) || (isBlank(s.postHogPersonalAPIKey) && !hasSavedQueryConnection())
        : isBlank(s.postHogProjectToken) && !hasSavedCaptureConnection();
    m_save->setEnabled(!disabled);
}

AutomationPostHogConnectionView::SavedState AutomationPostHogConnectionView::readSavedState()
{
    const QString connection = Registry::postHogDefaultConnectionID;
    return { AutomationAppConnector::postHogProjectToken(connection),
        AutomationAppConnector::hasPostHogQueryCredentials(connection),
        AutomationAppConnector::postHogProjectID(connection).value_or(QString()),
        AutomationAppConnector::postHogRegion(connection) };
}

void AutomationPostHogConnectionView::loadSavedState()
{
    // The answer belongs to the form: this view may be rebuilt before it comes.
    ActionFormModel* model = &m_model;
    QPointer<AutomationPostHogConnectionView> view(this);
    Memory memory = m_memory;
    PoolTask::run(*QThreadPool::globalInstance(), [] {
        return readSavedState();
    }).then(model, [model, view, memory](const SavedState& saved) {
        *memory = saved;
        const ActionFormState& s = model->state();
        const bool fillsProjectID = isBlank(s.postHogProjectID) && s.postHogProjectID != saved.projectID;
        if (fillsProjectID || s.postHogRegion != saved.region) {
            model->update([&](ActionFormState& state) {
                if (isBlank(state.postHogProjectID))
                    state.postHogProjectID = saved.projectID;
                state.postHogRegion = saved.region;
            });
        }
        if (view) {
            // The form's project ID, also one that the load of a view replaced meanwhile put
            // there: this view may have been built before it came.
            const QString& projectID = model->state().postHogProjectID;
            if (view->m_projectID && isBlank(view->m_projectID->text()) && view->m_projectID->text() != projectID)
                view->m_projectID->setText(projectID);
            view->updateSaveButton();
        }
    });
}

void AutomationPostHogConnectionView::save()
{
    const ActionFormState& s = m_model.state();
    ActionFormStore& store = m_model.store();
    const bool query = isQuery();
    const std::optional<QString> message = query
        ? store.savePostHogQueryConnection(s.postHogPersonalAPIKey, s.postHogProjectID, s.postHogRegion)
        : store.savePostHogConnection(s.postHogProjectToken, s.postHogRegion);
    if (message) {
        m_model.update([&](ActionFormState& state) { state.postHogConnectionMessage = message; });
        loadSavedState();
        return;
    }
    m_model.update([](ActionFormState& state) {
        state.postHogProjectToken.clear();
        state.postHogPersonalAPIKey.clear();
        state.postHogRegion = TextServices::trimmed(state.postHogRegion).toLower() == QStringLiteral("us")
            ? QStringLiteral("us")
            : QStringLiteral("eu");
        state.postHogConnectionMessage.reset();
    });
    for (QLineEdit* secret : { m_projectToken, m_personalKey })
        if (secret)
            secret->clear();
    if (!*m_memory)
        *m_memory = SavedState {};
    (query ? (*m_memory)->hasQuery : (*m_memory)->hasCapture) = true;
    if (m_onSaved)
        m_onSaved();
}

// --- Reddit ---

AutomationRedditConnectionView::AutomationRedditConnectionView(
    ActionFormModel& model, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_action(nullptr)
{
    setObjectName(QStringLiteral("reddit-connection"));
    QVBoxLayout* stack = verticalStack(this, 8);
    const ActionFormState& s = model.state();
    const bool hasName = s.redditUsername && !s.redditUsername->isEmpty();
    if (hasName) {
        auto* name = new SheetLabel(QStringLiteral("Connected as u/") + *s.redditUsername, DesignTokens::captionFont,
            DesignTokens::textSecondary);
        name->setTextFormat(Qt::PlainText);
        name->setObjectName(QStringLiteral("reddit-connected-as"));
        stack->addWidget(name);
    }
    if (s.redditNeedsReconnect) {
        auto* reconnect = new SheetLabel(QStringLiteral("Reconnect Reddit to select your subreddits."),
            DesignTokens::captionFont, DesignTokens::textSecondary);
        reconnect->setObjectName(QStringLiteral("reddit-reconnect-text"));
        stack->addWidget(reconnect);
    }
    const bool disconnects = hasName && !s.redditNeedsReconnect;
    if (disconnects) {
        m_action = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Disconnect"));
        m_action->setSymbol(QStringLiteral("xmark.circle"));
    } else {
        const QString label = s.isRedditConnectionWorking ? QStringLiteral("Connecting")
            : s.redditNeedsReconnect                      ? QStringLiteral("Reconnect Reddit account")
                                                          : QStringLiteral("Connect Reddit account");
        m_action = new SheetButton(SheetButtonVariant::primary, label);
        m_action->setSymbol(QStringLiteral("link"));
    }
    m_action->setObjectName(QStringLiteral("reddit-connection-action"));
    m_action->setEnabled(!s.isRedditConnectionWorking);
    connect(m_action, &QAbstractButton::clicked, this, [this, disconnects] { run(!disconnects); });
    stack->addLayout(buttonRow(m_action, onCancel, m_close));
    if (s.redditConnectionMessage)
        stack->addWidget(messageLabel(*s.redditConnectionMessage));
}

void AutomationRedditConnectionView::run(bool connectAccount)
{
    if (m_model.state().isRedditConnectionWorking)
        return;
    m_model.update([](ActionFormState& state) {
        state.isRedditConnectionWorking = true;
        state.redditConnectionMessage.reset();
    });
    m_action->setEnabled(false);
    // The flow belongs to the form: this view is rebuilt while it runs.
    ActionFormModel* model = &m_model;
    const auto failed = [model](const QString& message) {
        model->update([&](ActionFormState& state) {
            state.redditConnectionMessage = message;
            state.isRedditConnectionWorking = false;
        });
    };
    const auto done
        = [model] { model->update([](ActionFormState& state) { state.isRedditConnectionWorking = false; }); };
    ActionFormStore& store = m_model.store();
    if (!connectAccount) {
        store.disconnectRedditAccount().then(model, [model, failed, done](const std::optional<QString>& message) {
            if (message)
                return failed(*message);
            model->applyRedditConnectionStatus(false, std::nullopt, std::nullopt);
            done();
        });
        return;
    }
    store.connectRedditAccount().then(model, [model, failed, done](const std::optional<QString>& message) {
        if (message)
            return failed(*message);
        model->store().refreshRedditConnection().then(
            model, [model, done](const std::optional<cloud::ZavovozCloudRedditStatus>& status) {
                if (status)
                    model->applyRedditConnectionStatus(status->connected, status->redditUsername, status->scopes);
                done();
            });
    });
}

} // namespace zavovoz
