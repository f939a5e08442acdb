#pragma once
// A row of the table's own order (1-based, the header row counted): what the store's
// operations on records take. The store makes one from a row the table itself names (its
// cells, a record's place); from a row a view hands over (ViewRow) only StoreSelection::tableRow
// makes one. Neither a ViewRow nor a bare number turns into one on its own. A small value;
// any thread.

#include <QtGlobal>
#include <compare>

namespace zavovoz {

class TableRow {
public:
    constexpr explicit TableRow(qint64 number)
        : m_number(number)
    {
    }

    constexpr qint64 number() const { return m_number; }

    friend constexpr bool operator==(const TableRow&, const TableRow&) = default;
    friend constexpr std::strong_ordering operator<=>(const TableRow&, const TableRow&) = default;

private:
    qint64 m_number;
};

} // namespace zavovoz
