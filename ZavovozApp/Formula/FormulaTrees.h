#pragma once
// Parsed trees of formula cells, each with the error that kept it from parsing instead where
// it did not, held while one pass needs them so that no formula is parsed twice. An entry
// stays where it is until it is taken, whatever is added meanwhile.
//
// A column filled down holds formulas that differ only by their references, moved by the
// rows between them (=A1*B1, =A2*B2, ...): parseAt reads such a formula as the tree of the
// column's previous one, shared, with the rows its references move by. Nothing else of two
// texts may differ, so the shared tree and the move are exactly what a parse would give.
// A value that owns its trees; one thread at a time.

#include "Formula/FormulaAST.h"
#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Model/FormulaError.h"

#include <QHashFunctions>
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace zavovoz {

class FormulaTrees {
public:
    struct Entry {
        // None when the text did not parse. Cell references and range corners of the tree
        // stand rowShift rows above the formula's own ones (see shifted).
        std::shared_ptr<const FormulaAST> tree;
        qint64 rowShift = 0;
        FormulaError::Kind error = FormulaError::Kind::parse;
    };

    // Tokenizes and parses the text; never throws.
    static Entry parse(QStringView source);
    // The tree of a formula at the address: the column's previous formula's tree when the
    // text has its shape (sameShape), else a new parse, which the column then remembers.
    Entry parseAt(const CellAddress& address, const QString& source);
    // True when the later text is the earlier one with every cell reference (outside strings,
    // field references and function names) moved down by rows, and nothing else changed:
    // plain ASCII, each row number written without leading zeros.
    static bool sameShape(QStringView earlier, QStringView later, qint64 rows);

    // Where the row numbers of a formula's cell references stand in its text, and their values.
    struct RowNumber {
        qsizetype from = 0;
        qsizetype length = 0;
        qint64 row = 0;
    };
    // A std::vector, not a QVarLengthArray: Qt 6.4's move assignment of a QVarLengthArray onto
    // one with a heap buffer loses that buffer, and column shapes are move-assigned all along.
    using RowNumbers = std::vector<RowNumber>;
    // The row numbers of a plain ASCII text whose references are all written without leading
    // zeros; none for any other text.
    static std::optional<RowNumbers> rowNumbersOf(QStringView text);
    // sameShape for an earlier text whose row numbers are known; fills the later one's.
    static bool sameShape(
        QStringView earlier, const RowNumbers& earlierRows, QStringView later, qint64 rows, RowNumbers& laterRows);

    // A reference or range of a tree as the formula with that row shift reads it.
    static CellAddress shifted(const CellAddress& address, qint64 rowShift)
    {
        return rowShift == 0 ? address : CellAddress::unclamped(address.row + rowShift, address.column);
    }
    static CellRange shifted(const CellRange& range, qint64 rowShift);

    // Keeps the entry at an address that holds none yet; returns the entry held there.
    const Entry& add(const CellAddress& address, Entry entry);
    // The entry at the address, or null.
    const Entry* find(const CellAddress& address) const;
    std::optional<Entry> take(const CellAddress& address);

private:
    struct Hash {
        size_t operator()(const CellAddress& address) const noexcept { return qHash(address); }
    };
    // The last formula parseAt read in a column, and its tree.
    struct ColumnShape {
        qint64 column = 0;
        qint64 row = 0;
        QString source;
        std::optional<RowNumbers> rows; // none: the text's references cannot move
        Entry entry;
    };
    // A handful of columns: tables hold few formula columns, and a row-major pass meets them in
    // turn.
    static constexpr size_t maxColumnShapes = 16;

    std::unordered_map<CellAddress, Entry, Hash> m_entries;
    std::vector<ColumnShape> m_shapes;
    size_t m_nextReplaced = 0;
    RowNumbers m_laterRows;
};

} // namespace zavovoz
