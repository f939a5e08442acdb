#include "Workspace/ZavovozViewRouter.h"

#include "Grid/SpreadsheetGridRepresentable.h"
#include "Grid/SpreadsheetGridView.h"
#include "Model/SheetView.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Support/UuidText.h"
#include "Workspace/Calendar/CalendarBoardView.h"
#include "Workspace/Gallery/GalleryView.h"
#include "Workspace/Kanban/KanbanBoardView.h"
#include "Workspace/Pickers/GridFieldPopoverViews.h"

#include <QVBoxLayout>
#include <memory>

namespace zavovoz {

ZavovozViewRouter::ZavovozViewRouter(SpreadsheetStore& store, const QUuid& tableID, const QUuid& viewID,
    OpenRecordEditor openRecordEditor, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_tableID(tableID)
    , m_viewID(viewID)
    , m_openRecordEditor(std::move(openRecordEditor))
{
    setObjectName(QStringLiteral("view-router"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A view's type can change under the same identity; the board must follow it.
    connect(&m_store, &SpreadsheetStore::workbookChanged, this, &ZavovozViewRouter::refresh);
    refresh();
}

QString ZavovozViewRouter::identity(const QUuid& tableID, const QUuid& viewID)
{
    return UuidText::format(tableID) + QLatin1Char('-') + UuidText::format(viewID);
}

void ZavovozViewRouter::setSelection(const QUuid& tableID, const QUuid& viewID)
{
    m_tableID = tableID;
    m_viewID = viewID;
    refresh();
}

void ZavovozViewRouter::refresh()
{
    // The board follows the store's active view; the selection only decides the identity.
    const SheetViewType type = m_store.workbook().activeSheet().activeView().type;
    const QString identity = ZavovozViewRouter::identity(m_tableID, m_viewID);
    if (m_content && identity == m_identity && type == m_boardType)
        return;
    m_identity = identity;
    m_boardType = type;
    if (m_content)
        delete m_content.data();
    m_content = makeBoard(type);
    m_content->setProperty("routerIdentity", m_identity);
    layout()->addWidget(m_content);
}

QWidget* ZavovozViewRouter::makeBoard(SheetViewType type)
{
    switch (type) {
    case SheetViewType::kanban:
        return new KanbanBoardView(
            m_store,
            [this](const KanbanRecordSheet& sheet) {
                if (m_openKanbanRecordSheet)
                    m_openKanbanRecordSheet(sheet);
            },
            this);
    case SheetViewType::gallery:
        return new GalleryView(m_store, m_openRecordEditor, galleryColumns, this);
    case SheetViewType::calendar:
        return new CalendarBoardView(m_store, m_openRecordEditor, this);
    case SheetViewType::grid:
        break;
    }
    auto* host = new SpreadsheetGridRepresentable(m_store, this);
    host->grid().setFieldPopovers(std::make_shared<GridFieldPopoverViews>());
    return host;
}

} // namespace zavovoz
