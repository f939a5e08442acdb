#pragma once
// A row as a view hands it to the store: the grid's 1-based row of a cell, the header row
// counted. While a page of a sorted or filtered view is shown it is a place in the view's
// order, not a row of the table; StoreSelection::tableRow is the one way from it to the
// table's own row. It turns into nothing else on its own. A small value; any thread.

#include <QtGlobal>
#include <compare>

namespace zavovoz {

class ViewRow {
public:
    constexpr explicit ViewRow(qint64 number)
        : m_number(number)
    {
    }

    constexpr qint64 number() const { return m_number; }

    friend constexpr bool operator==(const ViewRow&, const ViewRow&) = default;
    friend constexpr std::strong_ordering operator<=>(const ViewRow&, const ViewRow&) = default;

private:
    qint64 m_number;
};

} // namespace zavovoz
