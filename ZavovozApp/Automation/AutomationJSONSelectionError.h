#pragma once
// A failure to select part of a JSON value by a path. Every case but noJSON names the
// path (its title) at which selection failed. Thrown by the selector and the template
// renderer; any thread.

#include "Support/ZavovozError.h"

#include <QString>

namespace zavovoz {

class AutomationJSONSelectionError : public ZavovozError {
public:
    enum class Kind { missingValue, expectedObject, expectedList, emptyList, noJSON };

    AutomationJSONSelectionError(Kind kind, QString title);
    static AutomationJSONSelectionError noJSON();

    Kind kind() const noexcept { return m_kind; }
    // The path title the message names; empty for noJSON.
    const QString& title() const noexcept { return m_title; }

    // The message of a case, e.g. "Selected JSON value is not available: items > Result 2".
    static QString errorDescription(Kind kind, const QString& title);

private:
    Kind m_kind;
    QString m_title;
};

} // namespace zavovoz
