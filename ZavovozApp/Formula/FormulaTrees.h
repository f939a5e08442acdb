#pragma once
// The parsed trees of one table's formulas, each with the error that kept it from parsing
// instead where it did not: read once with the table's graph and handed to the evaluation
// of the same, unchanged table, so no formula is parsed twice in one recalculation.
// A value that owns its trees; one thread at a time.

#include "Formula/FormulaAST.h"
#include "Model/CellAddress.h"
#include "Model/FormulaError.h"

#include <QHash>
#include <optional>

namespace zavovoz {

class FormulaTrees {
public:
    struct Entry {
        std::optional<FormulaAST> tree; // none when the text did not parse
        FormulaError::Kind error = FormulaError::Kind::parse;
    };

    void add(const CellAddress& address, Entry entry) { m_entries.emplace(address, std::move(entry)); }
    // The entry of the formula at the address, or null; valid until the next add.
    const Entry* find(const CellAddress& address) const
    {
        const auto found = m_entries.constFind(address);
        return found == m_entries.constEnd() ? nullptr : &found.value();
    }
    qsizetype size() const { return m_entries.size(); }

    // Tokenizes and parses the text; never throws.
    static Entry parse(QStringView source);

private:
    QHash<CellAddress, Entry> m_entries;
};

} // namespace zavovoz
