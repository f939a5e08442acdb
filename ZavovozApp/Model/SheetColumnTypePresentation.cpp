/*
 * Stores the title and symbol names of a field type, settling the fallback symbol once at
 * construction, and hashes the fields that equality compares.
 */
#include "Model/SheetColumnTypePresentation.h"

#include <QHashFunctions>

namespace zavovoz {

// Reads this->systemImageName because the parameter is already moved from; the member is declared
// earlier, so it is set by then.
SheetColumnTypePresentation::SheetColumnTypePresentation(
    QString title, QString systemImageName, QString fallbackSystemImageName)
    : title(std::move(title))
    , systemImageName(std::move(systemImageName))
    , fallbackSystemImageName(
          fallbackSystemImageName.isEmpty() ? this->systemImageName : std::move(fallbackSystemImageName))
{
}

size_t qHash(const SheetColumnTypePresentation& presentation, size_t seed) noexcept
{
    return qHashMulti(seed, presentation.title, presentation.systemImageName, presentation.fallbackSystemImageName);
}

} // namespace zavovoz
