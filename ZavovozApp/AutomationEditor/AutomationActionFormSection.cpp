#include "AutomationEditor/AutomationActionFormSection.h"

#include "Automation/AutomationAppRegistry.h"
#include "AutomationEditor/AutomationActionTypeDropdown.h"
#include "AutomationEditor/AutomationDialogSummaryCard.h"
#include "AutomationEditor/AutomationRedditSubredditField.h"
#include "AutomationEditor/AutomationSidebarSection.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/SheetLabel.h"

#include <QMetaObject>
#include <QShowEvent>
#include <QVBoxLayout>
#include <utility>

namespace zavovoz {

AutomationActionFormSection::AutomationActionFormSection(ActionFormStore& store, const Automation& automation,
    const std::optional<QUuid>& actionID, AutomationSectionChrome chrome, ActionFormHost host, QWidget* parent)
    : QWidget(parent)
    , m_model(new ActionFormModel(store, automation, actionID, std::move(host), this))
    , m_showsSectionChrome(chrome == AutomationSectionChrome::shown)
    , m_testResponseReveal(new EasedProgress(DesignTokens::panelAnimation, this))
{
    setObjectName(QStringLiteral("automation-action-form"));
    m_stack = makeAutomationFormStack(this, QStringLiteral("Action"), m_showsSectionChrome);
    connect(m_model, &ActionFormModel::stateChanged, this, [this] { scheduleRebuild(); });
    store.watch(this, [this] { scheduleRebuild(Rebuild::always); });
    rebuild();
}

QString AutomationActionFormSection::notAvailableReason()
{
    return QStringLiteral("Editing this is not available yet.");
}

void AutomationActionFormSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each appearance hands the host the draft again, as the form's host expects.
    if (!event->spontaneous())
        m_model->appear();
}

AutomationActionFormSection::Shown AutomationActionFormSection::shown() const
{
    Shown now { m_model->state(), m_model->isTesting(), m_model->testReport(), m_model->testsDraftConfiguration() };
    now.state.isTestResponseHeaderHovered = false;
    now.state.isAppConnectionMenuHovered = false;
    // Typed credentials show in the field that types them; rebuilding would take its focus.
    now.state.quorvaneAPIKey.clear();
    now.state.postHogProjectToken.clear();
    now.state.postHogPersonalAPIKey.clear();
    now.state.postHogProjectID.clear();
    return now;
}

void AutomationActionFormSection::scheduleRebuild(Rebuild when)
{
    m_rebuildAlways = m_rebuildAlways || when == Rebuild::always;
    queueAutomationFormRebuild(this, m_rebuildPending, [this] {
        const bool everything = std::exchange(m_rebuildAlways, false);
        if (everything || m_built != shown())
            rebuild();
    });
}

void AutomationActionFormSection::rebuild()
{
    m_built = shown();
    const ActionFormState& s = m_model->state();
    // A PostHog setup that shows again loads the saved credentials again.
    if (!s.hasChosenKind || s.kind != AutomationActionKind::app || !m_model->showsAppConnectionSetup()
        || s.appID != AutomationAppRegistry::postHogAppID)
        m_postHogSetupMemory.reset();
    m_builtAppInputs = false;
    m_builtSubredditField = false;
    m_builtRedditSetup = false;
    m_testResponseWasBuilt = std::exchange(m_builtTestResponse, false);
    QWidget* next = actionTypeSection();
    // What the inputs kept goes with them when they no longer show.
    if (!m_builtAppInputs)
        m_advancedExpanded = false;
    if (!m_builtSubredditField && m_subredditList) {
        m_subredditList->hide();
        m_subredditList->deleteLater();
        m_subredditList.clear();
    }
    replaceAutomationFormContent(m_stack, m_content, next);
    // Built again on every change of the form: the service is asked when the setup appears.
    if (m_builtRedditSetup && !std::exchange(m_redditSetupOnScreen, true))
        m_model->redditSetupCameOnScreen();
    m_redditSetupOnScreen = m_builtRedditSetup;
}

QWidget* AutomationActionFormSection::actionTypeSection()
{
    if (!m_model->state().hasChosenKind)
        return kindChooser();
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const AutomationActionKind kind = m_model->state().kind;
    if (m_showsSectionChrome) {
        auto* card = new AutomationDialogSummaryCard(systemImage(kind), title(kind), m_model->configurationSummary());
        card->setObjectName(QStringLiteral("action-form-summary"));
        stack->addWidget(card);
        m_summaryCard = card;
    }
    auto* details = new AutomationSidebarSection(
        QStringLiteral("Action details"), m_model->actionKindDescription(), false, actionTypeDropdown());
    details->setObjectName(QStringLiteral("action-form-details"));
    stack->addWidget(details);
    auto* configuration = new AutomationSidebarSection(
        QStringLiteral("Configuration"), m_model->configurationHelpText(), true, configurationSection());
    configuration->setObjectName(QStringLiteral("action-form-configuration"));
    stack->addWidget(configuration);
    if (m_model->showsTestFooter()) {
        auto* footer = new AutomationSidebarFooter(testSection());
        footer->setObjectName(QStringLiteral("action-form-test-footer"));
        stack->addWidget(footer);
        m_testFooter = footer;
    }
    return content;
}

void AutomationActionFormSection::writeInPlace(const std::function<void(ActionFormState&)>& change)
{
    m_model->update(change);
    m_built = shown();
    if (m_summaryCard)
        m_summaryCard->detailLabel()->setText(m_model->configurationSummary());
    // What a text can change of the test: whether it may run and why not.
    if (m_testFooter) {
        if (auto* button = m_testFooter->findChild<SheetButton*>(QStringLiteral("action-form-test-button"))) {
            button->setEnabled(m_model->canRunTest());
            button->setToolTip(m_model->testBlockedReason());
        }
    }
}

QWidget* AutomationActionFormSection::kindChooser()
{
    auto* rows = new QWidget;
    auto* stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    for (const AutomationActionKind kind : m_model->availableActionKinds()) {
        const ActionKindChoice choice = ActionFormModel::kindChoice(kind);
        auto* row = makeAutomationChoiceRow(choice.title, choice.subtitle, choice.systemImage);
        row->setObjectName(QStringLiteral("action-form-choice-") + rawValue(kind));
        connect(row, &SheetChoiceRow::clicked, this, [this, kind] { m_model->chooseKind(kind); });
        stack->addWidget(row);
    }
    auto* section = new AutomationSidebarSection(QStringLiteral("Action details"),
        QStringLiteral("Choose what should happen after the trigger runs."), false, rows);
    section->setObjectName(QStringLiteral("action-form-chooser"));
    return section;
}

QWidget* AutomationActionFormSection::actionTypeDropdown()
{
    auto* dropdown = new AutomationActionTypeDropdown(QStringLiteral("Action type"),
        QStringLiteral("Choose action type"), m_model->state().kind, m_model->availableActionKinds(), 320);
    connect(dropdown, &AutomationActionTypeDropdown::selectKind, this,
        [this](AutomationActionKind kind) { m_model->applyKind(kind); });
    return dropdown;
}

} // namespace zavovoz
