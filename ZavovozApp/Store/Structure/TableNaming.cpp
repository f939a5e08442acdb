// Project and table names and new tables.
#include "Store/Structure/TableNaming.h"

#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Models/ProjectLibraryModel.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"
#include "Support/TextServices.h"

#include <QPointer>
#include <QSet>
#include <QTimer>

namespace zavovoz {

namespace {

const QString defaultTableName = QStringLiteral("Table");

QString firstFreeName(const QString& base, const QSet<QString>& taken)
{
    if (!taken.contains(base))
        return base;
    for (qint64 suffix = 2;; ++suffix) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(suffix);
        if (!taken.contains(candidate))
            return candidate;
    }
}

} // namespace

QString TableNaming::nextDefaultTableName() const { return uniqueTableName(defaultTableName); }

QString TableNaming::uniqueTableName(const QString& name, std::optional<qsizetype> excludingTableAt) const
{
    QSet<QString> taken;
    const QList<SpreadsheetSheet>& sheets = m_store.workbook().sheets();
    for (qsizetype index = 0; index < sheets.size(); ++index) {
        if (index != excludingTableAt)
            taken.insert(sheets.at(index).name());
    }
    const QString trimmed = TextServices::trimmed(name);
    // A blank name starts from the next default name, numbered against every table.
    const QString base = trimmed.isEmpty() ? nextDefaultTableName() : trimmed;
    return firstFreeName(base, taken);
}

void TableNaming::renameProject(const QString& name)
{
    if (!m_store.admitChange([this, name] { renameProject(name); }) || !m_store.ensureCanEdit())
        return;
    const QString trimmed = TextServices::trimmed(name);
    if (trimmed.isEmpty())
        return;
    if (m_store.cloudSession().activeZavovozCloudProject()) {
        renameCloudProject(trimmed);
        return;
    }
    if (m_store.workbook().name() == trimmed)
        return;
    Workbook workbook = m_store.workbook();
    workbook.setName(trimmed);
    m_store.setWorkbook(workbook);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Renamed project"));
    startProjectSave();
}

void TableNaming::renameCloudProject(const QString& name)
{
    if (m_store.documentTitle() == name)
        return;
    if (!m_store.cloudSession().activeZavovozCloudProject()->canManage) {
        m_store.setStatusText(QStringLiteral("Only a project manager can rename this project"));
        return;
    }
    if (!m_store.hasAuthenticatedSession()) {
        m_store.cloudBridge().cloudAuthenticationLostSaveMessage();
        return;
    }
    // The hosted service is told by the cloud rename; the local copy is not marked dirty.
    Workbook workbook = m_store.workbook();
    workbook.setName(name);
    m_store.setWorkbook(workbook);
    m_store.cloudBridge().renameActiveCloudProject(name);
}

void TableNaming::startProjectSave()
{
    if (m_store.projectLibrary().isProjectOpening())
        return;
    QPointer<QObject> alive(m_store.storeObject());
    StoreContext* store = &m_store;
    QTimer::singleShot(0, m_store.storeObject(), [alive, store] {
        if (alive)
            store->saveProject({});
    });
}

std::optional<QString> TableNaming::renameTable(qsizetype tableIndex, const QString& name)
{
    if (tableIndex < 0 || tableIndex >= m_store.workbook().sheets().size())
        return std::nullopt;
    const QUuid tableID = m_store.workbook().sheets().at(tableIndex).id();
    // The shell holds every table's name, so the name the table takes is answered at once.
    const bool now = m_store.admitChange([this, tableID, name] {
        if (const std::optional<qsizetype> index = m_store.workbook().indexOfSheet(tableID))
            renameTable(*index, name);
    });
    if (now && !m_store.ensureCanEdit())
        return std::nullopt;
    const SpreadsheetSheet table = m_store.workbook().sheets().at(tableIndex);
    const QString trimmed = TextServices::trimmed(name);
    if (trimmed.isEmpty())
        return table.name();
    const QString unique = uniqueTableName(trimmed, tableIndex);
    if (!now || unique == table.name())
        return unique;
    Workbook workbook = m_store.workbook();
    workbook.mutableSheets()[tableIndex].setName(unique);
    m_store.setWorkbook(workbook);
    m_store.markFullSaveRequired();
    m_store.setIsDirty(true);
    m_store.setStatusText(QStringLiteral("Renamed table"));
    return unique;
}

void TableNaming::startAtFirstCell()
{
    const CellAddress first(1, 1);
    m_store.setSelectedCell(first);
    m_store.setSelectedRange(CellRange(first, first));
    m_store.gridSession().setFormulaText(m_store.workbook().activeSheet().rawValue(1, 1));
    m_areas.visibleGrid().dropVisibleGridCache();
    m_store.clearUndoHistory();
}

std::optional<QUuid> TableNaming::newSpreadsheet()
{
    const SpreadsheetSheet starter = ProjectRepository::makeStarterTable();
    // While the project opens, the table waits for it under the id answered now.
    // With nothing open the table starts a new untitled workbook; the edit gate is the open
    // project's.
    const auto mayAdd = [this] { return !m_store.hasActiveDocument() || m_store.ensureCanEdit(); };
    if (!m_store.admitChange([this, starter, mayAdd] {
            if (mayAdd())
                addStarterTable(starter);
        }))
        return starter.id();
    if (!mayAdd())
        return std::nullopt;
    addStarterTable(starter);
    return starter.id();
}

void TableNaming::addStarterTable(const SpreadsheetSheet& starter)
{
    m_store.incrementNavigationRevision();
    // Named against the workbook as it stands when the table is added; the placeholder
    // workbook shown with nothing open has no tables that count.
    SpreadsheetSheet table = starter;
    table.setName(m_store.hasActiveDocument() ? nextDefaultTableName() : defaultTableName);
    table.normalizeViews();
    if (m_store.hasActiveDocument()) {
        Workbook workbook = m_store.workbook();
        workbook.mutableSheets().append(table);
        workbook.setActiveSheetIndex(workbook.sheets().size() - 1);
        m_store.setWorkbook(workbook);
        m_store.markFullSaveRequired();
        m_store.setIsDirty(true);
        m_store.setStatusText(QStringLiteral("Created ") + table.name());
    } else {
        m_store.setWorkbook(Workbook(1, QStringLiteral("Untitled"), { table }, 0, {}, {}));
        m_store.setFileURL(std::nullopt);
        m_store.setIsDirty(false);
        m_store.setHasActiveDocument(true);
        m_store.setStatusText(QStringLiteral("New spreadsheet"));
    }
    startAtFirstCell();
}

} // namespace zavovoz
