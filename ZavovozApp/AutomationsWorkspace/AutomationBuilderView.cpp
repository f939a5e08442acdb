#include "AutomationsWorkspace/AutomationBuilderView.h"

#include "AutomationEditor/AutomationSidebarSection.h"
#include "AutomationEditor/StoreActionFormStore.h"
#include "AutomationEditor/StoreTriggerFormStore.h"
#include "AutomationsWorkspace/AutomationBuilderState.h"
#include "AutomationsWorkspace/AutomationFlowSection.h"
#include "AutomationsWorkspace/AutomationUnsavedChangesBanner.h"
#include "AutomationsWorkspace/AutomationZadChatHost.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"
#include "Store/AutomationManagement/StoreAutomationOptions.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudSessionModel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr int flowMaximumWidth = 960;
constexpr int flowMinimumWidth = 360;

class VerticalDivider : public QWidget {
public:
    explicit VerticalDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedWidth(1);
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), DesignTokens::border.resolved());
    }
};

} // namespace

bool AutomationBuilderView::reducesMotion() { return qEnvironmentVariableIntValue("ZAVOVOZ_REDUCE_MOTION") == 1; }

AutomationBuilderView::AutomationBuilderView(SpreadsheetStore& store, const Automation& automation, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_actionForms(std::make_unique<StoreActionFormStore>(store))
    , m_triggerForms(std::make_unique<StoreTriggerFormStore>(store))
    , m_state(new AutomationBuilderState(store, automation, this))
{
    setObjectName(QStringLiteral("automation-builder"));
    Appearance::repaintOnChange(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    AutomationBuilderHeader::EnabledBinding enabled;
    enabled.get = [this] {
        const Automation& stored = m_state->automation();
        return stored.isEnabled && m_store.automationOptions().automationValidation(stored).isRunnable;
    };
    enabled.set = [this](bool on) { m_store.automationEditing().setAutomationEnabled(m_state->automation().id, on); };
    m_header = new AutomationBuilderHeader(store, std::move(enabled), this);
    m_zadChat = new AutomationZadChatHost(store, *this);
    m_header->setOpenZadAction([this] { m_zadChat->show(); });
    column->addWidget(m_header);
    column->addWidget(new HairlineDivider(this));

    auto* work = new QHBoxLayout;
    work->setContentsMargins(0, 0, 0, 0);
    work->setSpacing(0);
    column->addLayout(work, 1);

    work->addWidget(makeFlow(), 1);
    work->addWidget(makeSidebarColumn());

    connect(m_state, &AutomationBuilderState::draftChanged, this, &AutomationBuilderView::scheduleRefresh);
    connect(m_state, &AutomationBuilderState::stepChanged, this, &AutomationBuilderView::scheduleRefresh);
    connect(&store, &SpreadsheetStore::workbookChanged, this, &AutomationBuilderView::scheduleRefresh);
    connect(&store.cloudSession(), &CloudSessionModel::activeZavovozCloudProjectChanged, this,
        &AutomationBuilderView::scheduleRefresh);
    connect(&store.cloudSession(), &CloudSessionModel::automationWebhooksChanged, this,
        &AutomationBuilderView::scheduleRefresh);
    connect(&store.automationRuntime(), &AutomationRuntimeModel::automationAppConnectionStatusChanged, this,
        &AutomationBuilderView::scheduleRefresh);
    refresh();
}

// The steps in a scroll area, centred and at most flowMaximumWidth wide, under the banner.
QWidget* AutomationBuilderView::makeFlow()
{
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("automation-flow-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(flowMinimumWidth);
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* stack = new QWidget(page);
    stack->setMaximumWidth(flowMaximumWidth);
    auto* items = new QVBoxLayout(stack);
    items->setContentsMargins(24, 24, 24, 24);
    items->setSpacing(24);
    m_banner = new AutomationUnsavedChangesBanner(
        [this] { m_state->discardDraft(); }, [this] { m_state->saveDraft(); }, stack);
    m_banner->hide();
    items->addWidget(m_banner);
    m_flow = new AutomationFlowSection(m_store, *m_state, stack);
    items->addWidget(m_flow);
    items->addStretch(1);
    centring->addWidget(stack, 1, Qt::AlignTop);
    scroll->setWidget(page);
    // The builder paints the background; the scroll area would fill the page in another colour.
    page->setAutoFillBackground(false);
    return scroll;
}

// The editor's column on the right, which slides open and shut.
QWidget* AutomationBuilderView::makeSidebarColumn()
{
    m_sidebarColumn = new QWidget(this);
    m_sidebarColumn->setObjectName(QStringLiteral("automation-editor-sidebar-column"));
    auto* side = new QHBoxLayout(m_sidebarColumn);
    // The slide narrows the column below what the sidebar needs; it is clipped meanwhile.
    side->setSizeConstraint(QLayout::SetNoConstraint);
    m_sidebarColumn->setMinimumWidth(0);
    // Fixed: the flow gives way to the sidebar, which is only ever narrowed by the slide.
    m_sidebarColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    side->addWidget(new VerticalDivider(m_sidebarColumn));
    m_sidebar = new AutomationEditorSidebar(
        *m_state, *m_actionForms, *m_triggerForms, [this] { m_state->closeEditor(); }, m_sidebarColumn);
    side->addWidget(m_sidebar);
    m_sidebarColumn->setMaximumWidth(0);
    m_sidebarColumn->hide();
    m_slide = new QPropertyAnimation(m_sidebarColumn, "maximumWidth", this);
    m_slide->setDuration(DesignTokens::panelAnimation.milliseconds);
    m_slide->setEasingCurve(DesignTokens::panelAnimation.easing());
    connect(m_slide, &QPropertyAnimation::finished, this, [this] {
        if (m_state->step() == AutomationBuilderStep::overview)
            m_sidebarColumn->hide();
    });
    return m_sidebarColumn;
}

AutomationBuilderView::~AutomationBuilderView() = default;

void AutomationBuilderView::setAutomation(const Automation& automation) { m_state->setAutomation(automation); }

void AutomationBuilderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first time: the workspace keeps the builder while the tables are in front, and
    // coming back must not drop the draft.
    if (m_didAppear)
        return;
    m_didAppear = true;
    m_state->resetBuilderState();
}

void AutomationBuilderView::scheduleRefresh()
{
    queueAutomationFormRebuild(this, m_refreshPending, [this] { refresh(); });
}

void AutomationBuilderView::refresh()
{
    const Automation& stored = m_state->automation();
    StoreAutomationOptions& options = m_store.automationOptions();
    m_header->setAutomation(stored, options.automationValidation(stored));
    const bool unsaved = m_state->hasUnsavedChanges();
    if (unsaved)
        m_banner->setInputs(options.automationValidation(m_state->workingAutomation()), m_state->saveRefusal());
    m_banner->setVisible(unsaved);
    const bool open = m_state->step() != AutomationBuilderStep::overview;
    // Closing keeps the last editor on screen while the sidebar slides away.
    if (open)
        m_sidebar->refresh();
    showSidebar(open);
}

void AutomationBuilderView::showSidebar(bool shown)
{
    const int target = shown ? AutomationEditorSidebar::width + 1 : 0;
    if (m_slide->state() == QAbstractAnimation::Running ? m_slide->endValue().toInt() == target
                                                        : m_sidebarColumn->maximumWidth() == target)
        return;
    m_slide->stop();
    if (shown)
        m_sidebarColumn->show();
    if (reducesMotion() || !isVisible()) {
        m_sidebarColumn->setMaximumWidth(target);
        m_sidebarColumn->setVisible(shown);
        return;
    }
    m_slide->setStartValue(m_sidebarColumn->maximumWidth());
    m_slide->setEndValue(target);
    m_slide->start();
}

void AutomationBuilderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
