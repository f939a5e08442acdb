#include "Grid/SpreadsheetGridRepresentable.h"

#include "DesignSystem/DesignTokens.h"
#include "Grid/GridStoreReads.h"
#include "Grid/SpreadsheetGridView.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/AIRunModel.h"
#include "Store/Models/CheckURLRunModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Views/StoreGridData.h"
#include "Support/UuidText.h"

#include <QMetaObject>
#include <QVBoxLayout>

namespace zavovoz {

QString GridRepresentableRefreshSignature::tableAndViewKey() const
{
    return UuidText::format(activeSheetID) + u'-' + UuidText::format(activeViewID);
}

SpreadsheetGridRepresentable::SpreadsheetGridRepresentable(SpreadsheetStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_searchText(store.workbook().activeSheet().activeView().searchText)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_grid = new SpreadsheetGridView(store, this);
    column->addWidget(m_grid);
    m_grid->refreshFromStore();
    m_lastRefreshSignature = refreshSignature();

    // What the refresh signature reads: any change asks for one coalesced update.
    const auto update = [this] { scheduleUpdate(); };
    connect(&store, &SpreadsheetStore::workbookChanged, this, update);
    connect(&store, &SpreadsheetStore::dataRevisionChanged, this, update);
    connect(&store, &SpreadsheetStore::viewConfigRevisionChanged, this, update);
    connect(&store, &SpreadsheetStore::navigationRevisionChanged, this, update);
    // What only the grid's own signature reads.
    const auto refresh = [this] { scheduleGridRefresh(); };
    GridSessionModel& session = store.gridSession();
    connect(&session, &GridSessionModel::selectedCellAddressChanged, this, refresh);
    connect(&session, &GridSessionModel::selectedRangeAddressChanged, this, refresh);
    connect(&session, &GridSessionModel::selectedCellKeyChanged, this, refresh);
    connect(&session, &GridSessionModel::selectedRangeStartKeyChanged, this, refresh);
    connect(&session, &GridSessionModel::selectedRangeEndKeyChanged, this, refresh);
    connect(&session, &GridSessionModel::isFilterEditorPresentedChanged, this, refresh);
    connect(&store.aiRun(), &AIRunModel::aiCellRunStatesByCellChanged, this, refresh);
    connect(&store.checkURLRun(), &CheckURLRunModel::checkURLCellRunStatesByCellChanged, this, refresh);
}

SpreadsheetGridRepresentable::~SpreadsheetGridRepresentable()
{
    // The grid commits its pending edits as it goes; the store's answers find no host.
    QObject::disconnect(&m_store, nullptr, this, nullptr);
    QObject::disconnect(&m_store.gridSession(), nullptr, this, nullptr);
    QObject::disconnect(&m_store.aiRun(), nullptr, this, nullptr);
    QObject::disconnect(&m_store.checkURLRun(), nullptr, this, nullptr);
    delete m_grid;
    m_grid = nullptr;
}

GridRepresentableRefreshSignature SpreadsheetGridRepresentable::refreshSignature() const
{
    const SpreadsheetSheet& sheet = m_store.workbook().activeSheet();
    return GridRepresentableRefreshSignature { m_store.dataRevision(), m_store.viewConfigRevision(),
        m_store.navigationRevision(), sheet.id(), sheet.activeView().id,
        GridStoreReads::isFilterEditorPresented(m_store.gridData()) };
}

void SpreadsheetGridRepresentable::scheduleUpdate()
{
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    QMetaObject::invokeMethod(
        this, [this] { updateView(); }, Qt::QueuedConnection);
}

void SpreadsheetGridRepresentable::scheduleGridRefresh()
{
    if (m_gridRefreshScheduled)
        return;
    m_gridRefreshScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_gridRefreshScheduled = false;
            if (m_store.workbook().sheets().isEmpty())
                return;
            m_grid->refreshFromStore();
        },
        Qt::QueuedConnection);
}

void SpreadsheetGridRepresentable::updateView()
{
    m_updateScheduled = false;
    // A window between documents has no active table to show.
    if (m_store.workbook().sheets().isEmpty())
        return;
    const GridRepresentableRefreshSignature signature = refreshSignature();
    const bool unchanged = m_lastRefreshSignature && *m_lastRefreshSignature == signature;
    if (!m_lastRefreshSignature || m_lastRefreshSignature->tableAndViewKey() != signature.tableAndViewKey())
        m_grid->resetTransientState();
    if (!unchanged) {
        m_grid->refreshFromStore();
        m_lastRefreshSignature = signature;
    }
    const QString searchText = m_store.workbook().activeSheet().activeView().searchText;
    if (searchText != m_searchText) {
        m_searchText = searchText;
        m_grid->revealFirstSearchMatch();
    }
    emit updated();
}

} // namespace zavovoz
