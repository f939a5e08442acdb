#pragma once
// Reads the cells of one column of a table for rows that mostly come in ascending order, as
// the board views read their records: the position of the last cell found is kept, and the
// next row is looked for by stepping on from there within the same block of rows, so that a
// run of rows costs a step each instead of a search each. Any other order still answers right,
// with a search. Valid while the cells it reads do not change; main thread only, as its cells.

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/SheetCells.h"

#include <QString>
#include <QtGlobal>

namespace zavovoz {

class SheetColumnReader {
public:
    SheetColumnReader(const SheetCells& cells, qint64 column)
        : m_cells(&cells)
        , m_column(column)
        , m_at(cells.cend())
    {
    }

    qint64 column() const { return m_column; }

    // The cell at the row; null without one.
    const Cell* cell(qint64 row)
    {
        const SheetCells::const_iterator end = m_cells->cend();
        if (m_at != end && row == m_row)
            return &*m_at;
        if (m_at != end && row > m_row) {
            // Two cells of the column that follow each other in the map's order have no cell
            // of the column between them, so stepping on answers while the steps stay in it.
            SheetCells::const_iterator next = m_at;
            for (int steps = 0; steps < maxSteps; ++steps) {
                ++next;
                if (next == end)
                    break;
                const CellAddress key = next.key();
                if (key.column != m_column)
                    break;
                if (key.row == row) {
                    m_at = next;
                    m_row = row;
                    return &*next;
                }
                if (key.row > row)
                    return nullptr;
            }
        }
        const SheetCells::const_iterator found = m_cells->constFind(CellAddress::unclamped(row, m_column));
        if (found == end)
            return nullptr;
        m_at = found;
        m_row = row;
        return &*found;
    }

    QString rawValue(qint64 row)
    {
        const Cell* found = cell(row);
        return found ? found->rawValue.toString() : QString();
    }

    // The computed text when there is one, else the raw text, else empty.
    QString displayValue(qint64 row)
    {
        const Cell* found = cell(row);
        if (!found)
            return QString();
        return found->shownText();
    }

private:
    // Cells stepped over before a search is cheaper.
    static constexpr int maxSteps = 8;

    const SheetCells* m_cells;
    qint64 m_column;
    SheetCells::const_iterator m_at;
    qint64 m_row = 0;
};

} // namespace zavovoz
