#include "AutomationsWorkspace/AutomationEditorSidebar.h"

#include "AutomationEditor/AutomationActionFormSection.h"
#include "AutomationsWorkspace/AutomationBuilderState.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zavovoz {

AutomationEditorSidebar::AutomationEditorSidebar(AutomationBuilderState& state, ActionFormStore& actionForms,
    TriggerFormStore& triggerForms, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_actionForms(actionForms)
    , m_triggerForms(triggerForms)
{
    setObjectName(QStringLiteral("automation-editor-sidebar"));
    setFixedWidth(width);
    Appearance::repaintOnChange(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    m_title = new SheetLabel(QString(), DesignTokens::bodyFont, DesignTokens::textPrimary, header);
    m_title->setObjectName(QStringLiteral("automation-editor-sidebar-title"));
    row->addWidget(m_title);
    row->addStretch(1);
    m_close = new SheetButton(SheetButtonVariant::icon, QString(), header);
    m_close->setObjectName(QStringLiteral("automation-editor-sidebar-close"));
    m_close->setSymbol(QStringLiteral("xmark"));
    m_close->setToolTip(QStringLiteral("Close sidebar"));
    m_close->setAccessibleName(QStringLiteral("Close sidebar"));
    connect(m_close, &QAbstractButton::clicked, this, std::move(onClose));
    row->addWidget(m_close);
    column->addWidget(header);
    column->addWidget(new HairlineDivider(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("automation-editor-sidebar-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    m_state.setPendingEditsFlush([self = QPointer<AutomationEditorSidebar>(this)] {
        if (self)
            self->flushTriggerForm();
    });
    // A closed panel opens again with fresh editors; the last one stays on screen while it slides away.
    connect(&m_state, &AutomationBuilderState::stepChanged, this, [this] {
        if (m_state.step() == AutomationBuilderStep::overview)
            m_contentKey.clear();
    });
    refresh();
}

void AutomationEditorSidebar::flushTriggerForm()
{
    if (m_triggerForm)
        m_triggerForm->flush();
}

void AutomationEditorSidebar::refresh()
{
    const AutomationBuilderStep step = m_state.step();
    const std::optional<QUuid>& editing = m_state.editingActionID();
    // A discard builds the open editor again, so it shows the restored draft.
    const QString key = AutomationBuilderState::editorContentID(step, editing, m_state.automation()) + QLatin1Char('#')
        + QString::number(m_state.discardGeneration());
    const bool replaced = key != m_contentKey || !m_content;
    // What the trigger form still holds back reaches the draft before the form goes.
    if (replaced)
        flushTriggerForm();
    const Automation automation = m_state.workingAutomation();
    m_title->setText(AutomationBuilderState::editorTitle(step, editing, automation));
    if (replaced) {
        m_contentKey = key;
        m_actionForm.clear();
        m_triggerForm.clear();
        if (m_content)
            m_content->deleteLater();
        m_content = new QWidget;
        auto* insets = new QVBoxLayout(m_content);
        // Full width: the forms' sections hold their own insets and their dividers run edge to edge.
        insets->setContentsMargins(0, 0, 0, 0);
        insets->setSpacing(0);
        insets->addWidget(makeContent());
        m_scroll->takeWidget();
        m_scroll->setWidget(m_content);
        // The sidebar paints the background; the scroll area would fill the page in another colour.
        m_content->setAutoFillBackground(false);
    } else if (m_triggerForm) {
        m_triggerForm->setAutomation(automation);
    }
    if (!m_actionForm)
        return;
    m_actionForm->setTestsDraftConfiguration(m_state.hasUnsavedChanges());
    const std::optional<QUuid> shown = m_actionForm->model().actionID();
    const bool shownIsStep = editing && shown == editing;
    m_actionForm->setTesting(shownIsStep && m_state.runningActionTestID() == editing);
    const auto report = editing ? m_state.actionTestReports().constFind(*editing) : m_state.actionTestReports().cend();
    const std::optional<AutomationActionTestReport> wanted
        = shownIsStep && report != m_state.actionTestReports().cend() ? std::optional(*report) : std::nullopt;
    const auto identity = [](const std::optional<AutomationActionTestReport>& shownReport) {
        return shownReport ? std::optional(shownReport->id) : std::nullopt;
    };
    // A report handed again would reopen a response section the person closed.
    if (identity(wanted) != identity(m_actionForm->model().testReport()))
        m_actionForm->setTestReport(wanted);
}

QWidget* AutomationEditorSidebar::makeContent()
{
    const Automation automation = m_state.workingAutomation();
    const std::optional<QUuid>& editing = m_state.editingActionID();
    switch (m_state.step()) {
    case AutomationBuilderStep::overview:
        return new QWidget;
    case AutomationBuilderStep::editTrigger:
        return makeTriggerForm(automation);
    case AutomationBuilderStep::editAction:
        break;
    }
    if (editing) {
        const QList<AutomationAction> steps = automation.resolvedActions();
        const bool known = std::any_of(
            steps.begin(), steps.end(), [&](const AutomationAction& action) { return action.id == *editing; });
        if (!known) {
            auto* missing = new QWidget;
            auto* column = new QVBoxLayout(missing);
            column->setContentsMargins(16, 16, 16, 16);
            column->addWidget(new SheetInlineHint(
                QStringLiteral("This action is no longer available."), SheetInlineHint::Tone::warning, missing));
            column->addStretch(1);
            return missing;
        }
    }
    ActionFormHost host;
    host.canTestAction = [state = &m_state](const AutomationAction& action) { return state->canTestAction(action); };
    host.onDraftChange = [state = &m_state](const AutomationAction& action) { state->applyActionDraft(action); };
    host.onTestAction = [state = &m_state](const AutomationAction& action) { state->testAction(action); };
    m_actionForm
        = new AutomationActionFormSection(m_actionForms, automation, editing, AutomationSectionChrome::hidden, host);
    return m_actionForm;
}

AutomationTriggerFormSection* AutomationEditorSidebar::makeTriggerForm(const Automation& automation)
{
    m_triggerForm = new AutomationTriggerFormSection(m_triggerForms, automation, AutomationSectionChrome::hidden);
    const QUuid automationID = automation.id;
    const int generation = m_state.discardGeneration();
    connect(m_triggerForm, &AutomationTriggerFormSection::draftChanged, this,
        [this, automationID, generation](
            const AutomationTrigger& trigger, const std::optional<AutomationSchedule>& schedule) {
            // A late draft of a discarded edit, or of the automation shown before, is not this draft's.
            if (m_state.automation().id != automationID || m_state.discardGeneration() != generation)
                return;
            m_state.applyTriggerDraft(trigger, schedule);
        });
    return m_triggerForm;
}

void AutomationEditorSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
