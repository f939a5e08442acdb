// The grid's context menus: which menu a right-click gets (row numbers, the add-column header,
// a column header, the data area), the selection it makes first, the entries of each menu,
// their rendering into a QMenu and the actions they run through the store.
//
// A field type's "Configure ..." entry is offered when the installed popovers make its set-up,
// and a type change to such a type opens that set-up. A button column's menu also presses all
// of its visible buttons, after a confirmation.
#include "Grid/SpreadsheetGridView.h"

#include "DesignSystem/AnchoredMenu.h"
#include "DesignSystem/NextTurn.h"
#include "Grid/GridMetrics.h"
#include "Model/SheetColumnType.h"
#include "Model/SheetColumnTypeCapabilities.h"
#include "Model/Workbook.h"
#include "Store/AutomationManagement/StoreButtonRuns.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Links/StoreLinkFields.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Services/CellRunServices.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Views/StoreColumnDefaults.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/TextServices.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <functional>

namespace zavovoz {

namespace {

constexpr double menuSymbolPointSize = 13;
constexpr double menuSymbolSide = 16;

QVariant integerList(const QList<qint64>& values)
{
    QVariantList list;
    list.reserve(values.size());
    for (const qint64 value : values)
        list.append(QVariant::fromValue<qlonglong>(value));
    return list;
}

GridMenuItem entry(
    const QString& title, GridMenuAction action, qint64 tag, const QString& symbol = {}, const QString& fallback = {})
{
    GridMenuItem item;
    item.title = title;
    item.action = action;
    item.tag = tag;
    item.symbolName = symbol;
    item.fallbackSymbolName = fallback;
    return item;
}

bool isCheckURLFormula(const QString& raw)
{
    return TextServices::trimmed(raw).toUpper().startsWith(QStringLiteral("=CHECKURL("));
}

} // namespace

void SpreadsheetGridView::setConfirmationPresenter(std::shared_ptr<GridConfirmationPresenter> presenter)
{
    m_confirmationPresenter = std::move(presenter);
}

void SpreadsheetGridView::contextMenuEvent(QContextMenuEvent* event)
{
    // The scroll area hands the viewport's events on in viewport coordinates.
    const QPoint position = event->reason() == QContextMenuEvent::Mouse ? event->pos() : QPoint(0, 0);
    const GridMenu menu = contextMenu(contentPoint(QPointF(position)));
    if (menu.items.isEmpty()) {
        event->ignore();
        return;
    }
    QMenu* shown = renderMenu(menu, this);
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
    event->accept();
}

// --- which menu ---

GridMenu SpreadsheetGridView::contextMenu(const QPointF& point)
{
    if (!hasActiveTable())
        return {};
    m_editors.commitCellEdit(FocusAfterEdit::grid);
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    if (geometry.isInRowHeader(point))
        return rowNumberMenu(point, geometry);
    if (GridDisplayGeometry::contains(geometry.addColumnStripRect(), point)) {
        GridMenu menu;
        menu.items.append(entry(QStringLiteral("Add Column..."), GridMenuAction::addColumnFromAddHeaderMenu,
            m_store.workbook().activeSheet().columnCountHint() + 1));
        return menu;
    }
    if (point.x() >= m_layout.rowNumberWidth && geometry.isInColumnHeaderBand(point))
        return columnHeaderMenu(point, geometry);
    return dataAreaMenu();
}

namespace {

// The rows (or columns) a menu opened on `clicked` acts on: the discontiguous set when it holds
// the clicked one, else the whole selected band when it holds it and more, else the one clicked.
QList<qint64> menuTargets(qint64 clicked, const QSet<qint64>& discontiguous, const QList<qint64>& selected)
{
    if (!discontiguous.isEmpty()) {
        if (!discontiguous.contains(clicked))
            return { clicked };
        QList<qint64> targets(discontiguous.cbegin(), discontiguous.cend());
        std::sort(targets.begin(), targets.end());
        return targets;
    }
    if (selected.size() > 1 && selected.contains(clicked))
        return selected;
    return { clicked };
}

} // namespace

QList<qint64> SpreadsheetGridView::contextMenuRows(qint64 row, const GridDisplayGeometry& geometry)
{
    return menuTargets(row, m_discontiguous.rows, geometry.fullySelectedRows(m_store.selectedRange()));
}

QList<qint64> SpreadsheetGridView::contextMenuColumns(qint64 column, const GridDisplayGeometry& geometry)
{
    return menuTargets(column, m_discontiguous.columns, geometry.fullySelectedColumns(m_store.selectedRange()));
}

// --- the menus ---

GridMenu SpreadsheetGridView::rowNumberMenu(const QPointF& point, const GridDisplayGeometry& geometry)
{
    const GridRenderSnapshot& snapshot = geometry.snapshot();
    const qint64 displayRow = m_layout.rowAtY(point.y(), snapshot.visibleGrid.layoutSheet);
    const qint64 row = geometry.actualPosition(displayRow, 1).row;
    const QList<qint64> rows = contextMenuRows(row, geometry);
    if (rows.size() < 2 || !rows.contains(row)) {
        clearDiscontiguousSelection();
        const QList<qint64>& columns = snapshot.visibleGrid.columns;
        const qint64 first = columns.isEmpty() ? 1 : columns.first();
        const qint64 last = columns.isEmpty() ? m_store.workbook().activeSheet().columnCountHint() : columns.last();
        selectAndShow(CellAddress(row, first), CellAddress(row, first), CellAddress(row, std::max<qint64>(last, 1)));
    }
    updateContent();
    const QList<qint64> withData = m_store.visibleGrid().visibleRowsWithData();
    const QSet<qint64> holdingData(withData.cbegin(), withData.cend());
    QList<qint64> deleting;
    for (const qint64 candidate : rows) {
        if (holdingData.contains(candidate))
            deleting.append(candidate);
    }
    GridMenuItem remove = entry(
        deleting.size() < 2 ? QStringLiteral("Delete Row") : QStringLiteral("Delete %1 Rows").arg(deleting.size()),
        GridMenuAction::deleteRowFromMenu, row);
    remove.representedObject = integerList(deleting);
    remove.isEnabled = !deleting.isEmpty();
    GridMenu menu;
    menu.items.append(remove);
    return menu;
}

GridMenu SpreadsheetGridView::columnHeaderMenu(const QPointF& point, const GridDisplayGeometry& geometry)
{
    const qint64 column = geometry.actualPosition(1, geometry.displayColumn(point.x())).column;
    const QList<qint64> columns = contextMenuColumns(column, geometry);
    if (columns.size() < 2 || !columns.contains(column)) {
        clearDiscontiguousSelection();
        const CellAddress first(geometry.firstDataRow(), column);
        selectAndShow(first, first, CellAddress(geometry.lastDataRow(), column));
    }
    updateContent();
    if (columns.size() == 1)
        return singleColumnMenu(column);
    const bool hidesColumns = !m_store.workbook().activeSheet().activeView().hiddenColumns.isEmpty();
    const qint64 count = columns.size();
    GridMenu menu;
    GridMenuItem hide = entry(QStringLiteral("Hide %1 Columns").arg(count), GridMenuAction::hideColumnInView, column,
        QStringLiteral("eye.slash"));
    hide.representedObject = integerList(columns);
    GridMenuItem remove = entry(QStringLiteral("Delete %1 Columns").arg(count), GridMenuAction::deleteColumnFromMenu,
        column, QStringLiteral("trash"));
    remove.representedObject = integerList(columns);
    menu.items << hide << remove;
    if (hidesColumns) {
        menu.items.append(entry(
            QStringLiteral("Show All Fields"), GridMenuAction::showAllColumnsInView, column, QStringLiteral("eye")));
    }
    return menu;
}

GridMenu SpreadsheetGridView::singleColumnMenu(qint64 column)
{
    const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
    const QString title = m_store.views().columnTitle(column);
    const SheetColumnType current = sheet.columnTypes().value(column, SheetColumnType::text);
    GridMenu menu;
    menu.items.append(entry(
        QStringLiteral("Sort Ascending"), GridMenuAction::sortColumnAscending, column, QStringLiteral("arrow.up")));
    menu.items.append(entry(
        QStringLiteral("Sort Descending"), GridMenuAction::sortColumnDescending, column, QStringLiteral("arrow.down")));
    GridMenuItem hide
        = entry(QStringLiteral("Hide ") + title, GridMenuAction::hideColumnInView, column, QStringLiteral("eye.slash"));
    hide.representedObject = integerList({ column });
    menu.items.append(hide);
    if (!sheet.activeView().hiddenColumns.isEmpty()) {
        menu.items.append(entry(
            QStringLiteral("Show All Fields"), GridMenuAction::showAllColumnsInView, column, QStringLiteral("eye")));
    }
    const SheetColumnTypePresentation shown = presentation(current);
    GridMenuItem types = entry(QStringLiteral("Field Type"), GridMenuAction::none, column, shown.systemImageName,
        shown.fallbackSystemImageName);
    for (const SheetColumnType type : m_store.columnDefaults().availableColumnTypes()) {
        const SheetColumnTypePresentation look = presentation(type);
        GridMenuItem choice = entry(look.title, GridMenuAction::setColumnTypeFromMenu, column, look.systemImageName,
            look.fallbackSystemImageName);
        choice.representedObject = rawValue(type);
        choice.isChecked = type == current;
        types.submenu.append(choice);
    }
    menu.items.append(types);
    if (const std::optional<GridMenuItem> configure = configureEntry(column))
        menu.items.append(*configure);
    if (current == SheetColumnType::button) {
        GridMenuItem submit = entry(QStringLiteral("Submit All Buttons in This Column..."),
            GridMenuAction::submitAllButtonsFromMenu, column, QStringLiteral("paperplane"));
        submit.isEnabled
            = m_store.editGate().canEditActiveProject() && !m_store.buttonRuns().buttonCellsInColumn(column).isEmpty();
        menu.items.append(submit);
    }
    menu.items.append(GridMenuItem::separator());
    GridMenuItem left = entry(QStringLiteral("Add Column Left of ") + title, GridMenuAction::insertColumnFromHeaderMenu,
        column, QStringLiteral("arrow.left.to.line"), QStringLiteral("plus"));
    left.identifier = QStringLiteral("insertColumnLeft");
    GridMenuItem right
        = entry(QStringLiteral("Add Column Right of ") + title, GridMenuAction::insertColumnFromHeaderMenu, column,
            QStringLiteral("arrow.right.to.line"), QStringLiteral("plus"));
    right.identifier = QStringLiteral("insertColumnRight");
    menu.items << left << right << GridMenuItem::separator();
    GridMenuItem remove = entry(
        QStringLiteral("Delete ") + title, GridMenuAction::deleteColumnFromMenu, column, QStringLiteral("trash"));
    remove.representedObject = integerList({ column });
    menu.items.append(remove);
    return menu;
}

std::optional<GridMenuItem> SpreadsheetGridView::configureEntry(qint64 column)
{
    const QMap<qint64, SheetColumnType>& types = m_store.workbook().activeSheet().columnTypes();
    if (!types.contains(column) || !m_fieldPopovers || !m_fieldPopovers->offersFieldSetup(types.value(column)))
        return std::nullopt;
    const auto configure = [column](const QString& title, GridMenuAction action) {
        return entry(title, action, column, QStringLiteral("gearshape"));
    };
    switch (fieldSetup(types.value(column))) {
    case FieldSetup::select:
        return configure(QStringLiteral("Configure Select..."), GridMenuAction::configureSelectFromMenu);
    case FieldSetup::link:
        return configure(QStringLiteral("Configure Linked Record..."), GridMenuAction::configureLinkedRecordFromMenu);
    case FieldSetup::lookup:
        return configure(QStringLiteral("Configure Lookup..."), GridMenuAction::configureLookupFromMenu);
    case FieldSetup::button:
        return configure(QStringLiteral("Configure Button..."), GridMenuAction::configureButtonFromMenu);
    case FieldSetup::none:
        break;
    }
    return std::nullopt;
}

void SpreadsheetGridView::scheduleFieldSetup(qint64 column, SheetColumnType type)
{
    if (!m_fieldPopovers || !m_fieldPopovers->offersFieldSetup(type))
        return;
    // The menu that chose it is still handling its click now.
    QPointer<SpreadsheetGridView> view(this);
    NextTurn::run(this, [view, column, type] {
        if (view)
            view->showFieldSetup(column, type);
    });
}

GridMenu SpreadsheetGridView::dataAreaMenu()
{
    const CellRange selected = m_store.selectedRange();
    const CellRange range(
        CellAddress(std::max<qint64>(1, selected.start.row), std::max<qint64>(1, selected.start.column)),
        CellAddress(std::max<qint64>(1, selected.end.row), std::max<qint64>(1, selected.end.column)));
    const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
    const SheetCells& cells = sheet.cells();
    const qint64 area = (range.end.row - range.start.row + 1) * (range.end.column - range.start.column + 1);
    bool found = false;
    // Only stored cells can hold a formula: a range larger than the table's cells is answered
    // from the cells, not walked address by address.
    if (area > qint64(cells.size())) {
        for (auto it = cells.cbegin(); it != cells.cend() && !found; ++it) {
            const CellAddress address = it.key();
            found = address.row >= range.start.row && address.row <= range.end.row
                && address.column >= range.start.column && address.column <= range.end.column
                && isCheckURLFormula(it.value().rawValue);
        }
    } else {
        for (qint64 row = range.start.row; row <= range.end.row && !found; ++row) {
            for (qint64 column = range.start.column; column <= range.end.column && !found; ++column)
                found = isCheckURLFormula(sheet.rawValue(row, column));
        }
    }
    if (!found)
        return {};
    GridMenuItem run = entry(QStringLiteral("Run CHECKURL"), GridMenuAction::runCheckURLFromMenu, 0);
    const bool checking = m_store.checkURLRun().isCheckURLRunActive();
    run.isEnabled = m_store.hasActiveDocument() && m_store.editGate().canEditActiveProject() && !checking;
    GridMenu menu;
    menu.items.append(run);
    if (checking)
        menu.items.append(entry(QStringLiteral("Cancel CHECKURL Check"), GridMenuAction::cancelCheckURLFromMenu, 0));
    return menu;
}

// --- rendering ---

QMenu* SpreadsheetGridView::renderMenu(const GridMenu& menu, QWidget* parent)
{
    auto* shown = new QMenu(parent);
    const QColor tint = palette().color(QPalette::Text);
    const qreal ratio = devicePixelRatioF();
    QPointer<SpreadsheetGridView> view(this);
    std::function<void(QMenu*, const QList<GridMenuItem>&)> fill = [&](QMenu* into, const QList<GridMenuItem>& items) {
        for (const GridMenuItem& item : items) {
            if (item.isSeparator) {
                into->addSeparator();
                continue;
            }
            QAction* action = nullptr;
            if (!item.submenu.isEmpty()) {
                auto* submenu = new QMenu(menuTitleAsWritten(item.title), into);
                fill(submenu, item.submenu);
                action = into->addMenu(submenu);
            } else {
                action = into->addAction(menuTitleAsWritten(item.title));
                // On the next turn: an item may replace the grid this menu belongs to.
                NextTurn::onTriggered(action, this, [view, item] {
                    if (view)
                        view->performMenuItem(item);
                });
            }
            action->setEnabled(item.isEnabled);
            if (item.isChecked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (!item.symbolName.isEmpty()) {
                QPixmap pixmap(QSize(int(menuSymbolSide * ratio), int(menuSymbolSide * ratio)));
                pixmap.setDevicePixelRatio(ratio);
                pixmap.fill(Qt::transparent);
                QPainter painter(&pixmap);
                if (m_symbolImageCache.draw(painter, QRectF(0, 0, menuSymbolSide, menuSymbolSide), item.symbolName,
                        item.fallbackSymbolName, menuSymbolPointSize, QFont::Medium, tint)) {
                    painter.end();
                    action->setIcon(QIcon(pixmap));
                }
            }
        }
    };
    fill(shown, menu.items);
    return shown;
}

// --- the actions ---

void SpreadsheetGridView::performMenuItem(const GridMenuItem& item)
{
    if (!hasActiveTable())
        return;
    switch (item.action) {
    case GridMenuAction::none:
        return;
    case GridMenuAction::deleteRowFromMenu:
        deleteRowsFromMenu(item);
        return;
    case GridMenuAction::addColumnFromAddHeaderMenu: {
        const GridRenderSnapshot snapshot = renderSnapshot();
        const GridDisplayGeometry geometry = displayGeometry(snapshot);
        const QRectF strip = geometry.addColumnStripRect();
        presentColumnCreation(item.tag,
            QRectF(strip.left(), geometry.headerBandTop(), GridMetrics::addColumnWidth, m_layout.columnHeaderHeight));
        return;
    }
    case GridMenuAction::sortColumnAscending:
        sortFromMenu(item, SortOrder::ascending);
        return;
    case GridMenuAction::sortColumnDescending:
        sortFromMenu(item, SortOrder::descending);
        return;
    case GridMenuAction::hideColumnInView:
        m_store.views().hideColumnsInActiveView(item.targetList());
        clearDiscontiguousSelection();
        refreshFromStore();
        return;
    case GridMenuAction::showAllColumnsInView:
        m_store.views().showAllFields();
        refreshFromStore();
        return;
    case GridMenuAction::setColumnTypeFromMenu:
        setColumnTypeFromMenu(item);
        return;
    case GridMenuAction::configureSelectFromMenu:
    case GridMenuAction::configureLinkedRecordFromMenu:
    case GridMenuAction::configureLookupFromMenu:
    case GridMenuAction::configureButtonFromMenu:
        scheduleFieldSetup(item.tag, m_store.workbook().activeSheet().columnType(item.tag));
        return;
    case GridMenuAction::submitAllButtonsFromMenu:
        submitAllButtonsFromMenu(item);
        return;
    case GridMenuAction::insertColumnFromHeaderMenu:
        insertColumnFromMenu(item);
        return;
    case GridMenuAction::deleteColumnFromMenu:
        deleteColumnsFromMenu(item);
        return;
    case GridMenuAction::runCheckURLFromMenu:
        runCheckURLFromMenu();
        return;
    case GridMenuAction::cancelCheckURLFromMenu:
        m_store.cellRunServices().cancelCheckURLRun();
        updateContent();
        return;
    }
}

void SpreadsheetGridView::setColumnTypeFromMenu(const GridMenuItem& item)
{
    const std::optional<SheetColumnType> type = sheetColumnTypeFromRawValue(item.representedObject.toString());
    if (!type)
        return;
    m_store.views().changeColumnType(*type, item.tag);
    refreshFromStore();
    // Only a change that took place is followed by its set-up (a refused one opens none).
    if (m_store.workbook().activeSheet().columnType(item.tag) == *type)
        scheduleFieldSetup(item.tag, *type);
}

void SpreadsheetGridView::runCheckURLFromMenu()
{
    if (!m_store.ensureCanEdit())
        return;
    m_store.cellRunServices().runCheckURLForSelection();
    updateContent();
}

void SpreadsheetGridView::sortFromMenu(const GridMenuItem& item, SortOrder order)
{
    // The view's sorts become this one rule; the view is saved with the project.
    m_store.views().sortByColumn(
        item.tag, order == SortOrder::descending ? ViewSortDirection::descending : ViewSortDirection::ascending);
    refreshFromStore();
}

void SpreadsheetGridView::submitAllButtonsFromMenu(const GridMenuItem& item)
{
    const qsizetype count = m_store.buttonRuns().buttonCellsInColumn(item.tag).size();
    if (count == 0) {
        m_store.setStatusText(QStringLiteral("No visible records to submit"));
        updateContent();
        return;
    }
    GridConfirmation confirmation;
    confirmation.message
        = QStringLiteral("Submit all buttons in ") + m_store.views().columnTitle(item.tag) + QLatin1Char('?');
    confirmation.informativeText = count == 1
        ? QStringLiteral("This runs the button automation for 1 visible record.")
        : QStringLiteral("This runs the button automation for %1 visible records.").arg(count);
    confirmation.confirmTitle = QStringLiteral("Submit All");
    if (!m_confirmationPresenter)
        m_confirmationPresenter = std::make_shared<QMessageBoxConfirmationPresenter>();
    QPointer<SpreadsheetGridView> view(this);
    if (!m_confirmationPresenter->confirm(confirmation, this) || !view)
        return;
    m_store.buttonRuns().submitButtonColumn(item.tag);
    refreshFromStore();
}

void SpreadsheetGridView::deleteRowsFromMenu(const GridMenuItem& item)
{
    const QList<qint64> rows = item.targetList();
    GridConfirmation confirmation;
    if (rows.size() == 1) {
        confirmation.message = QStringLiteral("Delete row from sheet?");
        confirmation.informativeText = QStringLiteral("1 row will be deleted.");
    } else {
        confirmation.message = QStringLiteral("Delete selected rows from sheet?");
        confirmation.informativeText = QStringLiteral("%1 rows will be deleted.").arg(rows.size());
    }
    confirmation.confirmTitle = QStringLiteral("Delete");
    if (!m_confirmationPresenter)
        m_confirmationPresenter = std::make_shared<QMessageBoxConfirmationPresenter>();
    QPointer<SpreadsheetGridView> view(this);
    if (!m_confirmationPresenter->confirm(confirmation, this) || !view)
        return;
    QList<ViewRow> shown;
    for (const qint64 row : rows)
        shown.append(ViewRow(row));
    m_store.structure().deleteRows(m_store.selection().tableRows(shown));
    clearDiscontiguousSelection();
    refreshFromStore();
}

void SpreadsheetGridView::deleteColumnsFromMenu(const GridMenuItem& item)
{
    const QList<qint64> columns = item.targetList();
    GridConfirmation confirmation;
    const std::optional<QString> linked
        = columns.size() == 1 ? m_store.links().fields().linkedFieldDeletionMessage(columns.first()) : std::nullopt;
    if (linked) {
        confirmation.message = QStringLiteral("Delete linked field?");
        confirmation.informativeText = *linked;
    } else if (columns.size() == 1) {
        confirmation.message = QStringLiteral("Delete column from entire sheet?");
        confirmation.informativeText = QStringLiteral("This removes the column and its values from all views.");
    } else {
        confirmation.message = QStringLiteral("Delete selected columns from entire sheet?");
        confirmation.informativeText
            = QStringLiteral("This removes the selected columns and their values from all views.");
    }
    confirmation.confirmTitle = QStringLiteral("Delete");
    if (!m_confirmationPresenter)
        m_confirmationPresenter = std::make_shared<QMessageBoxConfirmationPresenter>();
    QPointer<SpreadsheetGridView> view(this);
    if (!m_confirmationPresenter->confirm(confirmation, this) || !view)
        return;
    if (columns.size() == 1)
        m_store.structure().deleteColumn(columns.first());
    else
        m_store.structure().deleteColumns(columns);
    clearDiscontiguousSelection();
    refreshFromStore();
}

QRectF SpreadsheetGridView::columnHeaderAnchorRect(qint64 column)
{
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    qint64 displayColumn = snapshot.columnDisplayIndexByActual.value(column, 0);
    if (displayColumn < 1) {
        const qint64 count = std::max<qint64>(snapshot.columnCountHint, 1);
        displayColumn = std::min(count, std::max<qint64>(column, 1));
    }
    const QRectF cell = geometry.cellRect(1, displayColumn);
    return QRectF(cell.left(), geometry.headerBandTop(), cell.width(), m_layout.columnHeaderHeight);
}

void SpreadsheetGridView::insertColumnFromMenu(const GridMenuItem& item)
{
    const qint64 position = item.identifier == QStringLiteral("insertColumnLeft") ? item.tag : item.tag + 1;
    presentColumnCreation(position, columnHeaderAnchorRect(item.tag));
}

} // namespace zavovoz
