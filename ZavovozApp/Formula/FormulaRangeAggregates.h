#pragma once
// The large aggregate ranges of each table, kept as what each cell adds to an aggregate, so
// that after an edit a SUM over a long column folds a few numbers per cell instead of
// reading every cell again. A table's entries describe one revision of its cells
// (SpreadsheetSheet::cellsRevision()) and its column types: they serve only a table with
// exactly that content, are moved on by the changes that recalculations are told of, and
// are dropped for a table whose history they do not know. Process-wide, bounded in size;
// one lock, held for look-ups and updates only; any thread.

#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/CellValue.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QUuid>
#include <memory>
#include <mutex>
#include <vector>

namespace zavovoz {

class FormulaRangeAggregates {
public:
    // What one cell adds to an aggregate.
    struct Entry {
        // none adds nothing; other counts for COUNTA only; live is a formula without a
        // stored result, evaluated by every pass.
        enum class Kind : quint8 { none, number, date, other, error, live };
        CellAddress address;
        double number = 0;
        qint32 detail = 0; // date: index into Range::dates; error: the FormulaError::Kind
        Kind kind = Kind::none;
        bool formula = false; // stands for the stored result; a pass recomputing it reads it anew
    };
    struct Range {
        std::vector<Entry> entries; // row-major; cells that add nothing are left out
        QList<QDateTime> dates;
    };

    // Smaller ranges are read afresh.
    static constexpr qint64 minimumArea = 1024;

    static FormulaRangeAggregates& shared();

    // Areas have their corners ordered and at least 1. The size is a double: an area may hold
    // more cells than any count.
    static double sizeOf(const CellRange& area);
    // What an aggregate reads of the area, row-major: every address, or only those holding a
    // cell when the area is larger than the table.
    static QList<CellAddress> addressesOf(const SpreadsheetSheet& sheet, const CellRange& area);
    // The contribution of a value, as an aggregate classifies it.
    static Entry contributionOf(const CellValue& value, QList<QDateTime>& dates);

    // The entries of the area for the table's current cells, built now when none are kept.
    std::shared_ptr<const Range> range(const SpreadsheetSheet& sheet, const CellRange& area);
    // The table's cells changed at the addresses from revision `from` to its current one:
    // kept entries of that revision are brought up to date, those of any other are dropped.
    void cellsChanged(const SpreadsheetSheet& sheet, quint64 from, const QList<CellAddress>& cells);
    bool holdsTable(const QUuid& sheetID);
    // Drops what is kept for tables that left their document.
    void removeTables(const QList<QUuid>& sheetIDs);

    FormulaRangeAggregates(const FormulaRangeAggregates&) = delete;
    FormulaRangeAggregates& operator=(const FormulaRangeAggregates&) = delete;

private:
    struct Kept {
        std::shared_ptr<Range> range;
        quint64 lastUse = 0;
    };
    struct Table {
        quint64 revision = 0;
        QMap<qint64, SheetColumnType> columnTypes;
        QHash<CellRange, Kept> ranges;
    };

    FormulaRangeAggregates() = default;
    static Range build(const SpreadsheetSheet& sheet, const CellRange& area);
    static Entry entryOf(const SpreadsheetSheet& sheet, const CellAddress& address, QList<QDateTime>& dates);
    static void update(Range& range, const SpreadsheetSheet& sheet, const QList<CellAddress>& cells);
    void evictBeyondBudget();

    std::mutex m_lock;
    QHash<QUuid, Table> m_tables;
    quint64 m_useClock = 0;
};

} // namespace zavovoz
