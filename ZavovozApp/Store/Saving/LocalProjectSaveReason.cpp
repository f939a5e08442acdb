/*
 * Turns each save reason into its log text and back, with rawValue holding the only copy of the
 * spellings.
 */
#include "Store/Saving/LocalProjectSaveReason.h"

namespace zavovoz {

QString rawValue(LocalProjectSaveReason reason)
{
    switch (reason) {
    case LocalProjectSaveReason::autosave:
        return QStringLiteral("autosave");
    case LocalProjectSaveReason::immediate:
        return QStringLiteral("immediate");
    case LocalProjectSaveReason::flush:
        return QStringLiteral("flush");
    }
    return {};
}

std::optional<LocalProjectSaveReason> localProjectSaveReason(const QString& raw)
{
    // Compares exactly, case included, so "flush" is found and "Flush" is not; a reason absent
    // from this list would not be recognised.
    for (LocalProjectSaveReason reason :
        { LocalProjectSaveReason::autosave, LocalProjectSaveReason::immediate, LocalProjectSaveReason::flush })
        if (rawValue(reason) == raw)
            return reason;
    return std::nullopt;
}

} // namespace zavovoz
