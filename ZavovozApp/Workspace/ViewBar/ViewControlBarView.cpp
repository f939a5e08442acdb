#include "Workspace/ViewBar/ViewControlBarView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetPopoverOptionRow.h"
#include "Grid/GridPopover.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreViews.h"
#include "Support/UuidText.h"
#include "Workspace/Calendar/CalendarSetupSheet.h"
#include "Workspace/Kanban/KanbanSetupView.h"
#include "Workspace/Navigation/WorkspaceNavigation.h"
#include "Workspace/ViewBar/FieldVisibilityPopover.h"
#include "Workspace/ViewBar/FilterPopover.h"
#include "Workspace/ViewBar/SortPopover.h"
#include "Workspace/ViewBar/ViewBarChips.h"
#include "Workspace/ViewBar/ViewOptionsPopover.h"
#include "Workspace/ViewBar/ViewSearchControl.h"
#include "Workspace/ViewBar/ViewTypeLook.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

const SheetView* findView(const SpreadsheetSheet& table, const QUuid& viewID)
{
    for (const SheetView& view : table.views()) {
        if (view.id == viewID)
            return &view;
    }
    return nullptr;
}

} // namespace

ViewControlBarView::ViewControlBarView(SpreadsheetStore& store, WorkspaceNavigation& navigation, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_navigation(&navigation)
{
    setObjectName(QStringLiteral("view-control-bar"));
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);

    // The tab strip gives way first: it may shrink to nothing and keeps to its leading edge.
    m_strip = new QWidget(this);
    m_strip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_strip->setFixedHeight(28);
    m_stripRow = new QHBoxLayout(m_strip);
    m_stripRow->setContentsMargins(0, 0, 0, 0);
    m_stripRow->setSpacing(4);
    m_addView = makeChip(ViewControl::addView, ViewBarChip::Kind::menu, QStringLiteral("View"), QStringLiteral("plus"));
    m_addView->setObjectName(QStringLiteral("view-bar-add-view"));
    m_addView->setToolTip(QStringLiteral("Add view"));
    m_addView->setAccessibleName(QStringLiteral("Add view"));
    m_stripRow->addWidget(m_addView);
    m_stripRow->addStretch(1);
    row->addWidget(m_strip, 1);
    row->addSpacing(12);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(4);
    m_search = new ViewSearchControl(store, this);
    connect(m_search, &ViewSearchControl::pointerInside, this,
        [this](bool inside) { setHovered(ViewControl::search, inside); });
    controls->addWidget(m_search);
    m_fieldVisibility
        = makeChip(ViewControl::fieldVisibility, ViewBarChip::Kind::control, QString(), QStringLiteral("eye"));
    m_fieldVisibility->setObjectName(QStringLiteral("view-bar-field-visibility"));
    m_filter = makeChip(
        ViewControl::filter, ViewBarChip::Kind::control, QString(), QStringLiteral("line.3.horizontal.decrease"));
    m_filter->setObjectName(QStringLiteral("view-bar-filter"));
    m_sort = makeChip(ViewControl::sort, ViewBarChip::Kind::control, QString(), QStringLiteral("arrow.up.arrow.down"));
    m_sort->setObjectName(QStringLiteral("view-bar-sort"));
    controls->addWidget(m_fieldVisibility);
    controls->addWidget(m_filter);
    controls->addWidget(m_sort);
    row->addLayout(controls);

    connect(&store, &SpreadsheetStore::workbookChanged, this, &ViewControlBarView::refresh);
    Appearance::repaintOnChange(this);
    refresh();
}

ViewControlBarView::~ViewControlBarView()
{
    setSearchFocusAction(false);
    delete m_kanbanSetup.data();
    if (GridPopover* popover = m_popover) {
        m_popover = nullptr;
        QObject::disconnect(popover, nullptr, this, nullptr);
        delete popover;
    }
}

QSize ViewControlBarView::sizeHint() const { return { 1180, barHeight }; }

ViewBarChip* ViewControlBarView::makeChip(
    ViewControl control, ViewBarChip::Kind kind, const QString& title, const QString& systemImage)
{
    auto* chip = new ViewBarChip(kind, title, systemImage, this);
    connect(chip, &ViewBarChip::pointerInside, this, [this, control](bool inside) { setHovered(control, inside); });
    connect(chip, &QAbstractButton::clicked, this, [this, control] { togglePopover(control); });
    return chip;
}

QInputDialog* ViewControlBarView::renameDialog() const { return m_renameDialog.data(); }

QDialog* ViewControlBarView::kanbanSetupSheet() const { return m_kanbanSetup.data(); }

QWidget* ViewControlBarView::popoverContent() const { return m_popover ? m_popover->content() : nullptr; }

// --- reading the store ---

void ViewControlBarView::refresh()
{
    if (m_store.workbook().sheets().isEmpty())
        return;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const QUuid viewID = table.activeView().id;
    // A switch of table or view leaves nothing open of the previous one.
    if (m_shownTableID && (*m_shownTableID != table.id() || *m_shownViewID != viewID))
        resetTransientState();
    m_shownTableID = table.id();
    m_shownViewID = viewID;
    rebuildTabs();
    updateChips();
    m_search->refresh();
}

void ViewControlBarView::rebuildTabs()
{
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const QUuid activeID = table.activeView().id;
    const int limit = ViewBarRules::tabLimit(m_compact);
    const QList<SheetView> shown = ViewBarRules::visibleViews(table.views(), activeID, limit);
    const bool overflows = !ViewBarRules::overflowViews(table.views(), activeID, limit).isEmpty();
    // Rebuilt only when what the tabs show changed, so a tab keeps its hover meanwhile.
    QString signature = QString::number(m_compact) + (overflows ? u'+' : u'-');
    for (const SheetView& view : shown)
        signature += UuidText::format(view.id) + u'|' + view.name + u'|' + rawValue(view.type) + u'|'
            + (view.isDefault ? u'd' : u'-') + (view.id == activeID ? u'a' : u'-') + u';';
    if (signature == m_tabsSignature)
        return;
    m_tabsSignature = signature;
    // The clicked tab may be the one being replaced: it goes once its click is over.
    for (ViewTabChip* tab : std::as_const(m_tabs)) {
        m_stripRow->removeWidget(tab);
        tab->hide();
        tab->deleteLater();
    }
    m_tabs.clear();
    if (m_more) {
        m_stripRow->removeWidget(m_more);
        m_more->hide();
        m_more->deleteLater();
        m_more = nullptr;
    }
    int at = 1;
    for (const SheetView& view : shown) {
        auto* tab = new ViewTabChip(view, view.id == activeID, ViewBarRules::tabTitleWidth(m_compact), m_strip);
        tab->setObjectName(QStringLiteral("view-tab-") + UuidText::format(view.id));
        const QUuid id = view.id;
        connect(tab, &QAbstractButton::clicked, this, [this, id] { selectView(id); });
        connect(tab, &ViewTabChip::renameRequested, this, [this, id] { beginRename(id); });
        connect(tab, &ViewTabChip::deleteRequested, this, [this, id] { m_store.views().deleteView(id); });
        m_stripRow->insertWidget(at++, tab);
        m_tabs.append(tab);
    }
    if (overflows) {
        m_more = makeChip(
            ViewControl::moreViews, ViewBarChip::Kind::menu, QStringLiteral("More"), QStringLiteral("chevron.down"));
        m_more->setParent(m_strip);
        m_more->setObjectName(QStringLiteral("view-bar-more"));
        m_more->setAccessibleName(QStringLiteral("More"));
        m_stripRow->insertWidget(at, m_more);
        m_more->show();
    }
    updateHoverLooks();
}

void ViewControlBarView::updateChips()
{
    if (m_store.workbook().sheets().isEmpty())
        return;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const SheetView& view = table.activeView();
    struct Control {
        ViewBarChip* chip;
        ViewControl control;
        ViewBarSummary summary;
        bool inEffect;
    };
    const Control controls[] = {
        { m_fieldVisibility, ViewControl::fieldVisibility, ViewBarRules::hiddenFieldsSummary(view),
            !view.hiddenColumns.isEmpty() },
        { m_filter, ViewControl::filter, ViewBarRules::filterSummary(table, view), !view.activeFilters().isEmpty() },
        { m_sort, ViewControl::sort, ViewBarRules::sortSummary(table, view), !view.sorts.isEmpty() },
    };
    for (const Control& each : controls) {
        const QString title = each.summary.shown(m_compact);
        if (each.chip->text() != title) {
            each.chip->setText(title);
            each.chip->updateGeometry();
        }
        each.chip->setToolTip(each.summary.longTitle);
        each.chip->setAccessibleName(each.summary.longTitle);
        each.chip->setActive(each.inEffect || m_openControl == each.control);
    }
    m_fieldVisibility->setSystemImage(
        view.hiddenColumns.isEmpty() ? QStringLiteral("eye") : QStringLiteral("eye.slash"));
    m_addView->setActive(m_openControl == ViewControl::addView);
    if (m_more)
        m_more->setActive(m_openControl == ViewControl::moreViews);
}

// --- hover ---

void ViewControlBarView::setHovered(ViewControl control, bool inside)
{
    m_hover.setHovered(control, inside);
    updateHoverLooks();
}

void ViewControlBarView::updateHoverLooks()
{
    const std::optional<ViewControl>& hovered = m_hover.hovered();
    m_addView->setHovered(hovered == ViewControl::addView);
    if (m_more)
        m_more->setHovered(hovered == ViewControl::moreViews);
    m_fieldVisibility->setHovered(hovered == ViewControl::fieldVisibility);
    m_filter->setHovered(hovered == ViewControl::filter);
    m_sort->setHovered(hovered == ViewControl::sort);
    m_search->setHovered(hovered == ViewControl::search);
}

// --- popovers ---

void ViewControlBarView::togglePopover(ViewControl control)
{
    const bool wasOpen = m_openControl == control;
    closePopover();
    if (wasOpen)
        return;
    switch (control) {
    case ViewControl::addView:
        showPopover(control, makeAddViewContent(), m_addView);
        break;
    case ViewControl::moreViews:
        if (m_more)
            showPopover(control, makeMoreViewsContent(), m_more);
        break;
    case ViewControl::fieldVisibility: {
        auto* content = new FieldVisibilityPopover(m_store);
        connect(content, &FieldVisibilityPopover::sizeChanged, this, &ViewControlBarView::placePopover);
        showPopover(control, content, m_fieldVisibility);
        break;
    }
    case ViewControl::filter: {
        auto* content = new FilterPopover(m_store);
        connect(content, &FilterPopover::sizeChanged, this, &ViewControlBarView::placePopover);
        showPopover(control, content, m_filter);
        break;
    }
    case ViewControl::sort: {
        auto* content = new SortPopover(m_store);
        connect(content, &SortPopover::sizeChanged, this, &ViewControlBarView::placePopover);
        showPopover(control, content, m_sort);
        break;
    }
    case ViewControl::search:
        break;
    }
}

void ViewControlBarView::showPopover(ViewControl control, QWidget* content, QWidget* anchor)
{
    auto* popover = new GridPopover(content, window());
    popover->setObjectName(QStringLiteral("view-bar-popover"));
    m_popover = popover;
    m_popoverAnchor = anchor;
    m_openControl = control;
    // However it closes (a press outside, Escape, the chip again), the flag goes with it.
    connect(popover, &GridPopover::closed, this, [this, popover] {
        popover->deleteLater();
        if (m_popover != popover)
            return;
        m_popover = nullptr;
        m_openControl.reset();
        updateChips();
    });
    placePopover();
    updateChips();
}

void ViewControlBarView::placePopover()
{
    if (!m_popover || !m_popoverAnchor)
        return;
    QWidget* host = m_popover->parentWidget();
    m_popover->content()->adjustSize();
    const QRect anchor(m_popoverAnchor->mapTo(host, QPoint(0, 0)), m_popoverAnchor->size());
    m_popover->showRelativeTo(anchor);
}

void ViewControlBarView::closePopover()
{
    if (!m_popover)
        return;
    GridPopover* popover = m_popover;
    m_popover = nullptr;
    m_openControl.reset();
    popover->close();
    if (!popover->isVisible())
        popover->deleteLater();
    updateChips();
}

QWidget* ViewControlBarView::makeAddViewContent()
{
    auto* list = new ViewOptionsPopover;
    for (const SheetViewType type :
        { SheetViewType::grid, SheetViewType::kanban, SheetViewType::gallery, SheetViewType::calendar }) {
        auto* row = new ViewCreationOptionRow(type);
        connect(row, &QAbstractButton::clicked, this, [this, type] { chooseNewViewType(type); });
        list->addRow(row);
    }
    return list;
}

QWidget* ViewControlBarView::makeMoreViewsContent()
{
    auto* list = new ViewOptionsPopover;
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const QUuid activeID = table.activeView().id;
    for (const SheetView& view :
        ViewBarRules::overflowViews(table.views(), activeID, ViewBarRules::tabLimit(m_compact))) {
        const ViewTypeLook look = ViewTypeLook::of(view.type);
        auto* row = new SheetPopoverOptionRow(view.name, look.systemImage, look.tint, view.id == activeID);
        row->setObjectName(QStringLiteral("more-view-") + UuidText::format(view.id));
        const QUuid id = view.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            closePopover();
            selectView(id);
        });
        list->addRow(row);
    }
    return list;
}

void ViewControlBarView::chooseNewViewType(SheetViewType type)
{
    closePopover();
    if (type == SheetViewType::kanban)
        showKanbanSetup();
    else if (type == SheetViewType::calendar)
        presentCalendarSetup();
    else
        m_store.views().createView(type);
}

void ViewControlBarView::showKanbanSetup()
{
    // The sheet makes the view itself; finishing or cancelling only closes it.
    closeKanbanSetup();
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("kanban-setup-sheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(QStringLiteral("Set up Kanban"));
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QPointer<ViewControlBarView> self(this);
    const auto close = [self] {
        if (self)
            self->closeKanbanSetup();
    };
    layout->addWidget(new KanbanSetupView(m_store, KanbanSetupView::Mode::newView, close, close));
    m_kanbanSetup = sheet;
    sheet->open();
}

void ViewControlBarView::closeKanbanSetup()
{
    if (!m_kanbanSetup)
        return;
    QDialog* sheet = m_kanbanSetup;
    m_kanbanSetup = nullptr;
    // From the sheet's own button: it goes once that click is over.
    sheet->hide();
    sheet->deleteLater();
}

void ViewControlBarView::presentCalendarSetup()
{
    // The sheet makes the view once a Date field is chosen; nothing is created here.
    if (m_calendarSetupSheet)
        return;
    m_calendarSetupSheet = new CalendarSetupSheet(m_store, window());
    m_calendarSetupSheet->open();
}

CalendarSetupSheet* ViewControlBarView::calendarSetupSheet() const { return m_calendarSetupSheet; }

// --- renaming and deleting ---

void ViewControlBarView::beginRename(const QUuid& viewID)
{
    const SheetView* view = findView(m_store.workbook().activeSheet(), viewID);
    if (!view)
        return;
    closeRenameDialog();
    m_viewPendingRenameID = viewID;
    auto* dialog = new QInputDialog(this);
    dialog->setObjectName(QStringLiteral("view-rename-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(QStringLiteral("Rename view"));
    dialog->setLabelText(QStringLiteral("Enter a new name for this view."));
    dialog->setTextValue(view->name);
    dialog->setOkButtonText(QStringLiteral("Rename"));
    dialog->setCancelButtonText(QStringLiteral("Cancel"));
    if (auto* field = dialog->findChild<QLineEdit*>())
        field->setPlaceholderText(QStringLiteral("View name"));
    connect(dialog, &QInputDialog::finished, this, [this, dialog](int result) {
        if (m_renameDialog != dialog)
            return;
        const std::optional<QUuid> pending = m_viewPendingRenameID;
        const QString draft = dialog->textValue();
        m_viewPendingRenameID.reset();
        m_renameDialog = nullptr;
        // The store trims the name and ignores a blank one.
        if (result == QDialog::Accepted && pending)
            m_store.views().renameView(*pending, draft);
    });
    m_renameDialog = dialog;
    dialog->open();
}

void ViewControlBarView::closeRenameDialog()
{
    m_viewPendingRenameID.reset();
    if (QInputDialog* dialog = m_renameDialog) {
        m_renameDialog = nullptr;
        dialog->reject();
    }
}

// --- search and lifecycle ---

void ViewControlBarView::expandSearch() { m_search->expandSearch(); }

void ViewControlBarView::resetTransientState()
{
    closePopover();
    m_hover.clear();
    updateHoverLooks();
    m_search->resetTransientState();
    closeRenameDialog();
}

void ViewControlBarView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), DesignTokens::appBackground.resolved());
}

void ViewControlBarView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = ViewBarRules::isCompact(width());
    if (compact == m_compact)
        return;
    m_compact = compact;
    if (m_store.workbook().sheets().isEmpty())
        return;
    rebuildTabs();
    updateChips();
}

void ViewControlBarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setSearchFocusAction(true);
}

void ViewControlBarView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden with its window (minimised) the bar keeps answering Find once shown again.
    if (event->spontaneous())
        return;
    setSearchFocusAction(false);
    resetTransientState();
}

void ViewControlBarView::setSearchFocusAction(bool installed)
{
    if (!m_navigation || installed == m_installedSearchFocus)
        return;
    m_installedSearchFocus = installed;
    if (!installed) {
        m_navigation->setRequestSearchFocus({});
        return;
    }
    QPointer<ViewControlBarView> self(this);
    m_navigation->setRequestSearchFocus([self] {
        if (self)
            self->expandSearch();
    });
}

void ViewControlBarView::selectView(const QUuid& viewID)
{
    if (m_navigation)
        m_navigation->selectView(viewID);
}

} // namespace zavovoz
