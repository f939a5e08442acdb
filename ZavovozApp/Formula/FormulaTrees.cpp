#include "Formula/FormulaTrees.h"

#include "Formula/FormulaParser.h"

namespace zavovoz {

FormulaTrees::Entry FormulaTrees::parse(QStringView source)
{
    Entry entry;
    try {
        entry.tree = FormulaParser::parseFormula(source);
    } catch (const FormulaError& error) {
        entry.error = error.kind();
    } catch (...) {
        entry.error = FormulaError::Kind::parse;
    }
    return entry;
}

const FormulaTrees::Entry& FormulaTrees::add(const CellAddress& address, Entry entry)
{
    return m_entries.try_emplace(address, std::move(entry)).first->second;
}

const FormulaTrees::Entry* FormulaTrees::find(const CellAddress& address) const
{
    const auto found = m_entries.find(address);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::optional<FormulaTrees::Entry> FormulaTrees::take(const CellAddress& address)
{
    const auto found = m_entries.find(address);
    if (found == m_entries.end())
        return std::nullopt;
    std::optional<Entry> entry(std::move(found->second));
    m_entries.erase(found);
    return entry;
}

} // namespace zavovoz
