#include "Workspace/StatusBarView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "Model/CellRange.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/DocumentClosing.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Models/StoreToasts.h"
#include "Store/Services/AutomationServices.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Store/Views/VisibleGridCache.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace zavovoz {

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

QString plural(qint64 count, const QString& one, const QString& many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

} // namespace

// --- what the bar shows ---

QString StatusBarContent::statusMessageFor(const StatusBarInputs& inputs)
{
    if (inputs.isProjectOpening)
        return QStringLiteral("Opening project");
    if (inputs.cloudStatusBadge)
        return *inputs.cloudStatusBadge;
    if (inputs.statusReport)
        return *inputs.statusReport;
    const QString kind = inputs.hasActiveCloudBadge ? QStringLiteral("Cloud file") : QStringLiteral("Local file");
    QString state = QStringLiteral("Saved");
    if (inputs.isCloudRefreshing)
        state = QStringLiteral("Refreshing...");
    else if (inputs.isDirty || inputs.isCloudSyncing)
        state = QStringLiteral("Saving...");
    return kind + separator + state;
}

QString StatusBarContent::automationQueueTextFor(const AutomationQueueProgressState& progress)
{
    QString text = QStringLiteral("Running automations %1 of %2")
                       .arg(progress.completedActions + progress.failedActions)
                       .arg(progress.totalActions);
    if (progress.queuedRequests >= 1)
        text += QStringLiteral(", %1 queued").arg(progress.queuedRequests);
    return text;
}

std::optional<QString> StatusBarContent::selectionSummaryFor(const StatusBarInputs& inputs)
{
    if (inputs.isProjectOpening)
        return std::nullopt;
    if (inputs.workspaceSection == SpreadsheetWorkspaceSection::automations)
        return plural(inputs.automationCount, QStringLiteral("automation"), QStringLiteral("automations"));
    if (!inputs.isRecordCountKnown)
        return std::nullopt;
    return plural(inputs.visibleDataRowCount, QStringLiteral("record"), QStringLiteral("records")) + separator
        + QString::number(inputs.selectedRecordCount) + QStringLiteral(" selected");
}

StatusBarContent StatusBarContent::make(const StatusBarInputs& inputs)
{
    StatusBarContent content;
    content.statusMessage = statusMessageFor(inputs);
    content.showsOpeningSpinner = inputs.isProjectOpening;
    if (inputs.hasActiveCloudProject && (inputs.isCloudSyncing || inputs.isCloudRefreshing))
        content.cloudActivityTooltip = inputs.isCloudRefreshing ? QStringLiteral("Refreshing from Zavovoz Cloud")
                                                                : QStringLiteral("Syncing with Zavovoz Cloud");
    content.showsLocalAISpinner = inputs.isLocalAIRunActive && !inputs.automationQueueProgress;
    if (inputs.checkURLRunProgress && inputs.isCheckURLRunActive) {
        const CheckURLRunProgress& progress = *inputs.checkURLRunProgress;
        content.checkURLText = QStringLiteral("Checking URLs %1 of %2")
                                   .arg(progress.completed + progress.failed + progress.cancelled + progress.stale)
                                   .arg(progress.total);
    }
    if (inputs.automationQueueProgress)
        content.automationQueueText = automationQueueTextFor(*inputs.automationQueueProgress);
    if (inputs.bulkTableEditState)
        content.bulkEdit = BulkEdit { inputs.bulkTableEditState->message, inputs.bulkTableEditState->canCancel };
    else if (inputs.bulkEditMessage)
        content.bulkEdit = BulkEdit { *inputs.bulkEditMessage, false };
    content.selectionSummary = selectionSummaryFor(inputs);
    return content;
}

// --- reading the store ---

qint64 StatusBarView::selectedRecordCount(SpreadsheetStore& store)
{
    const CellRange range = store.selectedRange();
    const qint64 top = std::max<qint64>(1, std::min(range.start.row, range.end.row));
    const qint64 bottom = std::max<qint64>(1, std::max(range.start.row, range.end.row));
    const qint64 left = std::max<qint64>(1, std::min(range.start.column, range.end.column));
    const qint64 right = std::max<qint64>(1, std::max(range.start.column, range.end.column));
    if (top == bottom && left == right)
        return 0;
    // Counted over the table, whose rows a paged grid has loaded only in part.
    StoreVisibleGrid& positions = store.visibleGrid();
    const std::optional<CellAddress> first = positions.displayPosition(top, left);
    const std::optional<CellAddress> second = positions.displayPosition(bottom, right);
    if (first && second)
        return positions.dataRecordCount(first->row, second->row);
    // A corner in a hidden column: the rows of the plain rectangle.
    const QList<qint64> withData = positions.visibleRowsWithData();
    if (withData.isEmpty())
        return 0;
    const QSet<qint64> rows(withData.cbegin(), withData.cend());
    qint64 count = 0;
    for (const QList<CellAddress>& row : positions.cellAddresses(CellAddress(top, left), CellAddress(bottom, right))) {
        if (!row.isEmpty() && rows.contains(row.first().row))
            ++count;
    }
    return count;
}

void StatusBarView::readMessageInputs(SpreadsheetStore& store, StatusBarInputs& inputs)
{
    const CloudSessionModel& cloud = store.cloudSession();
    inputs.isProjectOpening = store.projectLibrary().isProjectOpening();
    inputs.hasActiveCloudProject = cloud.activeZavovozCloudProject().has_value();
    inputs.isCloudSyncing = cloud.isZavovozCloudSyncing();
    inputs.isCloudRefreshing = cloud.isZavovozCloudRefreshing();
    inputs.hasActiveCloudBadge = cloud.activeCloudBadge().has_value();
    inputs.isDirty = store.isDirty();
    inputs.cloudStatusBadge = store.editGate().cloudStatusBadge();
}

StatusBarInputs StatusBarView::readInputs(SpreadsheetStore& store)
{
    StatusBarInputs inputs;
    const GridSessionModel& session = store.gridSession();
    readMessageInputs(store, inputs);
    inputs.isLocalAIRunActive = store.aiRun().isLocalAIRunActive();
    inputs.checkURLRunProgress = store.checkURLRun().checkURLRunProgress();
    inputs.isCheckURLRunActive = store.checkURLRun().isCheckURLRunActive();
    inputs.automationQueueProgress = store.automationRuntime().automationQueueProgress();
    inputs.bulkTableEditState = session.bulkTableEditState();
    inputs.bulkEditMessage = session.bulkEditMessage();
    inputs.workspaceSection = session.workspaceSection();
    inputs.automationCount = store.workbook().automations().size();
    // The summary is all the grid's numbers are read for; none while a project opens.
    if (!inputs.isProjectOpening && inputs.workspaceSection != SpreadsheetWorkspaceSection::automations
        && store.hasActiveDocument()) {
        const VisibleGridCache& shown = store.visibleGrid().visibleGridCache();
        inputs.visibleDataRowCount = shown.visibleDataRowCount;
        inputs.isRecordCountKnown = !shown.countsRecordsWithoutData;
        inputs.selectedRecordCount = selectedRecordCount(store);
    }
    return inputs;
}

// --- the widget ---

namespace {

QLabel* mutedLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(DesignTokens::settingsFont.font());
    return label;
}

SheetProgressSpinner* spinner(QWidget* parent)
{
    auto* view = new SheetProgressSpinner(parent);
    view->setFixedWidth(18);
    return view;
}

SheetButton* cancelButton(const char* identifier, QWidget* parent)
{
    auto* button = new SheetButton(SheetButtonVariant::plain, QStringLiteral("Cancel"), parent);
    button->setObjectName(QLatin1String(identifier));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

StatusBarView::StatusBarView(SpreadsheetStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("status-bar"));
    setFixedHeight(height);
    setFont(DesignTokens::settingsFont.font());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    m_message = mutedLabel(this);
    m_message->setObjectName(QStringLiteral("status-bar-message"));
    // A long report gives way to the window's width rather than widening it.
    m_message->setMinimumWidth(1);
    m_openingSpinner = spinner(this);
    m_cloudSpinner = spinner(this);
    m_localAISpinner = spinner(this);
    m_checkURLSpinner = spinner(this);
    m_checkURLText = mutedLabel(this);
    m_cancelCheckURL = cancelButton("cancel-checkurl-button", this);
    m_automationSpinner = spinner(this);
    m_automationText = mutedLabel(this);
    m_cancelAutomationQueue = cancelButton("cancel-automation-queue-button", this);
    m_bulkEditSpinner = spinner(this);
    m_bulkEditText = mutedLabel(this);
    m_cancelBulkEdit = cancelButton("cancel-bulk-edit-button", this);
    m_selectionSummary = mutedLabel(this);
    m_selectionSummary->setObjectName(QStringLiteral("status-bar-selection-summary"));
    for (QWidget* item : { static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_openingSpinner),
             static_cast<QWidget*>(m_cloudSpinner), static_cast<QWidget*>(m_localAISpinner),
             static_cast<QWidget*>(m_checkURLSpinner), static_cast<QWidget*>(m_checkURLText),
             static_cast<QWidget*>(m_cancelCheckURL), static_cast<QWidget*>(m_automationSpinner),
             static_cast<QWidget*>(m_automationText), static_cast<QWidget*>(m_cancelAutomationQueue),
             static_cast<QWidget*>(m_bulkEditSpinner), static_cast<QWidget*>(m_bulkEditText),
             static_cast<QWidget*>(m_cancelBulkEdit) })
        row->addWidget(item, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_selectionSummary, 0, Qt::AlignVCenter);

    connect(
        m_cancelCheckURL, &QAbstractButton::clicked, this, [this] { m_store.cellRunServices().cancelCheckURLRun(); });
    connect(m_cancelAutomationQueue, &QAbstractButton::clicked, this,
        [this] { m_store.automationServices().cancelAppAutomationRun(); });
    connect(m_cancelBulkEdit, &QAbstractButton::clicked, this, [this] {
        m_store.closing().finishBulkTableEdit(QLatin1String(cancelledBulkEditMessage));
        // The item goes at once, not on the next turn.
        refresh();
    });

    connect(&Appearance::instance(), &Appearance::changed, this, [this] { refresh(); });
    observeStore();
    qApp->installEventFilter(this);
    refresh();
}

void StatusBarView::noteStatusReported()
{
    const QString& text = m_store.statusText();
    if (text.isEmpty())
        return;
    m_statusReport = text;
    // On screen at the next paint, without waiting for the bar's other fields.
    refreshMessage();
}

bool StatusBarView::isNewAction(QObject* watched, const QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease) {
        m_countedAction = nullptr;
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::MouseButtonPress)
        return false;
    if (type != QEvent::MouseButtonPress) {
        switch (static_cast<const QKeyEvent*>(event)->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return false; // a modifier alone does nothing yet
        default:
            break;
        }
    }
    if (event == m_countedAction && type == m_countedActionType)
        return false;
    // Popovers and dialogs are windows of their own, with this bar's window among their parents.
    QWidget* top = nullptr;
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        top = widget;
        while (top->parentWidget())
            top = top->parentWidget();
    } else if (auto* handle = qobject_cast<QWindow*>(watched)) {
        top = window()->windowHandle() == handle ? window() : nullptr;
    }
    if (top != window())
        return false;
    m_countedAction = event;
    m_countedActionType = type;
    return true;
}

bool StatusBarView::eventFilter(QObject* watched, QEvent* event)
{
    // Looked at before the action is handled: a report the action makes shows after it.
    if (isNewAction(watched, event) && m_statusReport) {
        m_statusReport.reset();
        refreshMessage();
    }
    return QWidget::eventFilter(watched, event);
}

void StatusBarView::observeStore()
{
    const auto later = [this] { scheduleRefresh(); };
    SpreadsheetStore* store = &m_store;
    for (auto signal :
        { &SpreadsheetStore::isDirtyChanged, &SpreadsheetStore::workbookChanged, &SpreadsheetStore::dataRevisionChanged,
            &SpreadsheetStore::navigationRevisionChanged, &SpreadsheetStore::viewConfigRevisionChanged,
            &SpreadsheetStore::hasActiveDocumentChanged, &SpreadsheetStore::activeTableDataWindowChanged })
        connect(store, signal, this, later);
    connect(&m_store.projectLibrary(), &ProjectLibraryModel::isProjectOpeningChanged, this, later);
    CloudSessionModel* cloud = &m_store.cloudSession();
    for (auto signal :
        { &CloudSessionModel::activeZavovozCloudProjectChanged, &CloudSessionModel::zavovozCloudConflictStateChanged,
            &CloudSessionModel::activeCloudBadgeChanged, &CloudSessionModel::isZavovozCloudSyncingChanged,
            &CloudSessionModel::isZavovozCloudRefreshingChanged, &CloudSessionModel::isCloudSheetReadOnlyChanged })
        connect(cloud, signal, this, later);
    GridSessionModel* session = &m_store.gridSession();
    for (auto signal :
        { &GridSessionModel::selectedRangeAddressChanged, &GridSessionModel::selectedRangeStartKeyChanged,
            &GridSessionModel::selectedRangeEndKeyChanged, &GridSessionModel::workspaceSectionChanged,
            &GridSessionModel::bulkTableEditStateChanged, &GridSessionModel::bulkEditMessageChanged })
        connect(session, signal, this, later);
    connect(&m_store.aiRun(), &AIRunModel::isLocalAIRunActiveChanged, this, later);
    connect(&m_store.checkURLRun(), &CheckURLRunModel::checkURLRunProgressChanged, this, later);
    connect(&m_store.checkURLRun(), &CheckURLRunModel::isCheckURLRunActiveChanged, this, later);
    connect(&m_store.automationRuntime(), &AutomationRuntimeModel::automationQueueProgressChanged, this, later);
    connect(&m_store.toasts(), &StoreToasts::statusReported, this, [this] { noteStatusReported(); });
    // A save's own report says what the save state says: it neither shows over nor ends the
    // report of the person's last action, unless that report is a failed save's.
    connect(&m_store.toasts(), &StoreToasts::statusReportEnded, this, [this] {
        m_statusReport.reset();
        refreshMessage();
    });
}

void StatusBarView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void StatusBarView::refresh()
{
    m_refreshScheduled = false;
    StatusBarInputs inputs = readInputs(m_store);
    inputs.statusReport = m_statusReport;
    m_content = StatusBarContent::make(inputs);

    const QColor muted = DesignTokens::textTertiary.resolved();
    for (QLabel* label : { m_message, m_checkURLText, m_automationText, m_bulkEditText, m_selectionSummary }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, muted);
        label->setPalette(palette);
    }

    m_message->setText(m_content.statusMessage);
    m_openingSpinner->setVisible(m_content.showsOpeningSpinner);
    m_cloudSpinner->setVisible(m_content.cloudActivityTooltip.has_value());
    m_cloudSpinner->setToolTip(m_content.cloudActivityTooltip.value_or(QString()));
    m_localAISpinner->setVisible(m_content.showsLocalAISpinner);

    const bool checking = m_content.checkURLText.has_value();
    m_checkURLSpinner->setVisible(checking);
    m_checkURLText->setVisible(checking);
    m_checkURLText->setText(m_content.checkURLText.value_or(QString()));
    m_cancelCheckURL->setVisible(checking);

    const bool queueing = m_content.automationQueueText.has_value();
    m_automationSpinner->setVisible(queueing);
    m_automationText->setVisible(queueing);
    m_automationText->setText(m_content.automationQueueText.value_or(QString()));
    m_cancelAutomationQueue->setVisible(queueing);

    const bool bulk = m_content.bulkEdit.has_value();
    m_bulkEditSpinner->setVisible(bulk);
    m_bulkEditText->setVisible(bulk);
    m_bulkEditText->setText(bulk ? m_content.bulkEdit->message : QString());
    m_cancelBulkEdit->setVisible(bulk && m_content.bulkEdit->canCancel);

    m_selectionSummary->setVisible(m_content.selectionSummary.has_value());
    m_selectionSummary->setText(m_content.selectionSummary.value_or(QString()));
    update();
}

void StatusBarView::refreshMessage()
{
    StatusBarInputs inputs;
    readMessageInputs(m_store, inputs);
    inputs.statusReport = m_statusReport;
    m_content.statusMessage = StatusBarContent::statusMessageFor(inputs);
    m_message->setText(m_content.statusMessage);
}

void StatusBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
