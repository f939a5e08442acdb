#pragma once
// Reads windows of one table's rows from the project database for the grid: the requested
// rows widened by an overscan, the view's whole record order taken once for the current
// filters, sorts and table content (computed from the table in memory when the caller has it
// whole, else read from the file) and every later window sliced from it, the stored fields'
// cells of an order from memory taken from that same table, every window read
// cached by its exact range, both until the view or the database changes, the read serialised
// with the file's writers by its write gate, and the cells just changed in the store laid over
// every window it returns until a read of the file shows it holds them. From the file, the
// first rows of a view whose indexes give them, and further rows of a view without filters
// that its index steps to, are read without the whole order, which is then read in the
// background on a connection of its own for the windows after them: a window the indexes do
// not give waits for that read rather than reading the order again. An order from memory is the
// records' places alone, which every window is cut from; it is carried to the next content of
// the same view and updated by the records that changed. Made by the store, one per table,
// shared with its loading tasks. Its own state is touched on the main thread only; the read
// runs on the project file's connection actor.

#include "Model/Cell.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/ViewFilterRule.h"
#include "Model/ViewSortRule.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Window/HeldTableRecordOrder.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Persistence/Window/TableRecordOrder.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QUuid>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zavovoz {

class ProjectRepository;
class SqliteConnection;

// What an order computed from a table in memory depends on besides the view's rules.
struct TableContentRevision {
    quint64 cellsRevision = 0;
    QList<QUuid> recordIDs;
    QList<QUuid> fieldIDs;
    QMap<qint64, SheetColumnType> columnTypes;
    bool usesHeaderRow = true;

    static TableContentRevision of(const SpreadsheetSheet& table);
    friend bool operator==(const TableContentRevision&, const TableContentRevision&) = default;
};

struct TableDataSourceView {
    QList<ViewFilterRule> filters;
    QList<ViewSortRule> sorts;
    // Set when the order comes from the table in memory.
    std::optional<TableContentRevision> content;

    friend bool operator==(const TableDataSourceView&, const TableDataSourceView&) = default;
};

class TableDataSource : public QObject {
    Q_OBJECT
public:
    using RowRange = QPair<qint64, qint64>; // lower..<upper

    // `repository` must outlive the data source.
    TableDataSource(
        const ProjectRepository& repository, const QUuid& projectID, const QUuid& tableID, QObject* parent = nullptr);
    ~TableDataSource() override;

    const QUuid& projectID() const { return m_projectID; }
    const QUuid& tableID() const { return m_tableID; }
    const QHash<RowRange, TableDataWindow>& cachedWindows() const { return m_cachedWindows; }
    const std::optional<TableDataSourceView>& cachedWindowsView() const { return m_cachedWindowsView; }
    // The order read from the file that the cached windows were sliced from, when one has been read.
    const std::optional<TableRecordOrder>& cachedOrder() const { return m_cachedOrder; }
    // The whole order the cached windows were cut from: the one read from the file, or the
    // places worked out from the table in memory.
    std::optional<HeldTableRecordOrder> heldOrder() const;
    const QHash<TableCellKey, std::optional<Cell>>& optimisticCells() const { return m_optimisticCells; }

    // The rows lower..<upper, lower = max(from - overscan, 0), upper = max(lower + 1,
    // to + overscan), in the view's order, with the overlay applied. The future finishes on
    // the main thread; cancelling it ends a read still waiting for the write gate with
    // CancellationError, and nothing is cached then. Repository failures are passed on.
    // `loadedTable`, a copy of the whole table in memory, gives the order unless the view
    // names a record time; the order is then kept while the table's content is unchanged.
    QFuture<TableDataWindow> window(qint64 from, qint64 to, const QList<ViewFilterRule>& filters,
        const QList<ViewSortRule>& sorts, qint64 overscan,
        const std::optional<SpreadsheetSheet>& loadedTable = std::nullopt);
    static RowRange paddedRange(qint64 from, qint64 to, qint64 overscan);

    // A cell with content is shown so; none is shown cleared. A later entry for the same cell
    // replaces the earlier one.
    void applyOptimisticCells(const QHash<TableCellKey, std::optional<Cell>>& cells);
    // The database holds every cell as the store has it: the overlay goes, the cached windows
    // too, and an order read from the file.
    void discardOptimisticCells();
    TableDataWindow applyingOptimisticCells(const TableDataWindow& window) const;
    TableDataRow mergeOptimisticCells(const TableDataRow& row, const TableDataWindow& window) const;

private:
    // The whole order read on a pool thread after a window read from the indexes; the windows
    // that need it meanwhile wait for it on the file's connection thread.
    struct OrderFill {
        std::atomic<bool> stale { false };
        std::mutex lock;
        std::condition_variable ended;
        bool done = false; // under `lock`
        std::optional<TableRecordOrder> order; // written before `done`, read after it

        void finish(std::optional<TableRecordOrder> read);
        // The order once the fill has ended; none when it failed or stopped, or when
        // `cancelled` turns true first (asked every 0.01 s).
        std::optional<TableRecordOrder> await(const std::function<bool()>& cancelled);
        // The order when the fill has already ended with one.
        std::optional<TableRecordOrder> endedOrder();
    };
    void fillOrder();
    struct WindowRead;
    // The cached windows are dropped when the view or its content changes; the table the
    // column indexes follow from comes back.
    std::optional<SpreadsheetSheet> enterView(const TableDataSourceView& view);
    static void placeInMemory(WindowRead& read);
    static TableDataWindow readWindow(
        WindowRead& read, SqliteConnection& connection, const std::function<bool()>& cancelled);
    static std::optional<TableDataWindow> windowFromIndexes(WindowRead& read, SqliteConnection& connection);
    // Takes in what a read found in the revisions it was read for; the window to hand out comes back.
    TableDataWindow keepRead(const TableDataWindow& loaded, WindowRead& read, quint64 revision, quint64 orderRevision);

    void dropConfirmedCells(const TableDataWindow& read);
    enum class OrderDrop { always, fromFileOnly };
    void dropCache(OrderDrop drop = OrderDrop::always);
    void releaseCarriedOrder();

    const ProjectRepository& m_repository;
    QUuid m_projectID;
    QUuid m_tableID;
    QHash<RowRange, TableDataWindow> m_cachedWindows;
    std::optional<TableDataSourceView> m_cachedWindowsView;
    std::optional<TableRecordOrder> m_cachedOrder;
    // An order from memory as the places of the records, with the table it was computed from
    // (m_orderTable).
    std::shared_ptr<const std::vector<qint32>> m_cachedPlaces;
    std::shared_ptr<OrderFill> m_orderFill;
    // The table an order from memory was computed from; kept with it so that the next content
    // of the same view updates that order instead of computing it again.
    std::optional<SpreadsheetSheet> m_orderTable;
    // The table the last window was asked of: the column indexes follow the next from it.
    std::optional<SpreadsheetSheet> m_indexedTable;
    struct CarriedOrder {
        std::shared_ptr<const std::vector<qint32>> places;
        SpreadsheetSheet table;
    };
    std::optional<CarriedOrder> m_carriedOrder;
    // Count cache and order drops, so a read started before one is not kept after it.
    quint64 m_revision = 0;
    quint64 m_orderRevision = 0;
    QHash<TableCellKey, std::optional<Cell>> m_optimisticCells;
};

} // namespace zavovoz
