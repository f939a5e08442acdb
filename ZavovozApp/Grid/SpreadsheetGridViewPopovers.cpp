// What the grid's popovers are anchored to, the new-column popover and what its create does.
#include "Grid/SpreadsheetGridView.h"

#include "Grid/ColumnCreationPopoverView.h"
#include "Model/Workbook.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Structure/StructuralEdits.h"
#include "Store/Views/StoreColumnDefaults.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <QPointer>

#include <algorithm>

namespace zavovoz {

QRectF SpreadsheetGridView::cellAnchorRect(qint64 row, qint64 column)
{
    const CellAddress shown = m_store.visibleGrid().displayPosition(row, column).value_or(CellAddress(1, 1));
    return m_layout.cellRect(shown.row, shown.column, m_store.visibleGrid().visibleGridCache().grid.layoutSheet);
}

void SpreadsheetGridView::presentColumnCreation(qint64 position, const QRectF& anchor)
{
    if (!m_store.editGate().canEditActiveProject()) {
        m_store.setStatusText(QStringLiteral("This shared sheet is read only"));
        updateContent();
        return;
    }
    m_popovers.close();
    QPointer<SpreadsheetGridView> view(this);
    auto* content = new ColumnCreationPopoverView(
        m_store.columnDefaults().availableColumnTypes(),
        [view, position](const QString& name, SheetColumnType type) {
            if (view)
                view->createColumnFromPopover(name, type, position);
        },
        [view] {
            if (view)
                view->popovers().close();
        });
    m_popovers.present(content, anchor, GridPopoverHost::GridPress::closesPopover);
}

void SpreadsheetGridView::createColumnFromPopover(const QString& name, SheetColumnType type, qint64 position)
{
    // A refusal leaves its reason in the status line and the popover open.
    if (!m_store.ensureCanEdit())
        return;
    const qint64 column = m_store.structure().insertRowsOrColumns(position, name, type);
    m_popovers.close();
    refreshFromStore();
    if (type == SheetColumnType::singleSelect || type == SheetColumnType::multiSelect)
        showSelectFieldSetup(column);
}

void SpreadsheetGridView::showSelectFieldSetup(qint64 column)
{
    if (!m_pickerViews.selectFieldSetup || !hasActiveTable())
        return;
    m_popovers.close();
    // Below the column's header as it shows now; the first column's when it is not shown.
    const GridRenderSnapshot snapshot = renderSnapshot();
    const GridDisplayGeometry geometry = displayGeometry(snapshot);
    const qint64 displayColumn = std::max<qint64>(snapshot.columnDisplayIndexByActual.value(column, 1), 1);
    const QRectF header = geometry.cellRect(1, displayColumn);
    const QRectF anchor(
        header.left(), geometry.headerBandTop() + m_layout.columnHeaderHeight, header.width(), m_layout.rowHeight);
    QPointer<SpreadsheetGridView> view(this);
    QWidget* content = m_pickerViews.selectFieldSetup(m_store, column, [view] {
        if (view)
            view->closePopoverAndRefresh();
    });
    if (content)
        m_popovers.present(content, anchor, GridPopoverHost::GridPress::closesPopover);
}

QRectF SpreadsheetGridView::rectForDisplayRange(const CellRange& displayRange, const GridRenderSnapshot& snapshot) const
{
    const auto atLeastOne = [](const CellAddress& corner) {
        return CellAddress(std::max<qint64>(corner.row, 1), std::max<qint64>(corner.column, 1));
    };
    return displayGeometry(snapshot).rectForDisplayRange(atLeastOne(displayRange.start), atLeastOne(displayRange.end));
}

} // namespace zavovoz
