#pragma once
// Parsed trees of formula cells, each with the error that kept it from parsing instead where
// it did not, held while one pass needs them so that no formula is parsed twice. An entry
// stays where it is until it is taken, whatever is added meanwhile. A value that owns its
// trees; one thread at a time.

#include "Formula/FormulaAST.h"
#include "Model/CellAddress.h"
#include "Model/FormulaError.h"

#include <QHashFunctions>
#include <optional>
#include <unordered_map>

namespace zavovoz {

class FormulaTrees {
public:
    struct Entry {
        std::optional<FormulaAST> tree; // none when the text did not parse
        FormulaError::Kind error = FormulaError::Kind::parse;
    };

    // Tokenizes and parses the text; never throws.
    static Entry parse(QStringView source);

    // Keeps the entry at an address that holds none yet; returns the entry held there.
    const Entry& add(const CellAddress& address, Entry entry);
    // The entry at the address, or null.
    const Entry* find(const CellAddress& address) const;
    std::optional<Entry> take(const CellAddress& address);

private:
    struct Hash {
        size_t operator()(const CellAddress& address) const noexcept { return qHash(address); }
    };
    std::unordered_map<CellAddress, Entry, Hash> m_entries;
};

} // namespace zavovoz
