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
    showFieldSetup(column, type);
}

void SpreadsheetGridView::showFieldSetup(qint64 column, SheetColumnType type)
{
    if (!m_fieldPopovers || !m_fieldPopovers->offersFieldSetup(type) || !hasActiveTable())
        return;
    m_popovers.close();
    QPointer<SpreadsheetGridView> view(this);
    QWidget* content = m_fieldPopovers->fieldSetup(m_store, column, type, [view] {
        if (view)
            view->closePopoverAndRefresh();
    });
    if (!content)
        return;
    // Below the column's header, as wide as the column.
    const QRectF header = columnHeaderAnchorRect(column);
    m_popovers.present(content, QRectF(header.left(), header.bottom(), header.width(), m_layout.rowHeight),
        GridPopoverHost::GridPress::closesPopover);
}

QRectF SpreadsheetGridView::rectForDisplayRange(const CellRange& displayRange, const GridRenderSnapshot& snapshot) const
{
    const auto atLeastOne = [](const CellAddress& corner) {
        return CellAddress(std::max<qint64>(corner.row, 1), std::max<qint64>(corner.column, 1));
    };
    return displayGeometry(snapshot).rectForDisplayRange(atLeastOne(displayRange.start), atLeastOne(displayRange.end));
}

} // namespace zavovoz
