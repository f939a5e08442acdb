#pragma once
// Why a local save was asked for; written into the save log lines and changing nothing else.
// A value; any thread.

#include <QString>
#include <optional>

namespace zavovoz {

enum class LocalProjectSaveReason { autosave, immediate, flush };

// "autosave", "immediate", "flush"
QString rawValue(LocalProjectSaveReason reason);
// None for any other text.
std::optional<LocalProjectSaveReason> localProjectSaveReason(const QString& raw);

} // namespace zavovoz
