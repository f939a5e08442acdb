/*
 * Builds the error of a failed JSON selection, with its message made once, at construction, from
 * the kind and the path title.
 */
#include "Automation/AutomationJSONSelectionError.h"

namespace zavovoz {

// The base class is initialised first, so the message is made from `title` before the title is
// moved into the member. A title given with noJSON is dropped, which keeps title() empty for that
// kind.
AutomationJSONSelectionError::AutomationJSONSelectionError(Kind kind, QString title)
    : ZavovozError(errorDescription(kind, title))
    , m_kind(kind)
    , m_title(kind == Kind::noJSON ? QString() : std::move(title))
{
}

AutomationJSONSelectionError AutomationJSONSelectionError::noJSON() { return { Kind::noJSON, QString() }; }

QString AutomationJSONSelectionError::errorDescription(Kind kind, const QString& title)
{
    switch (kind) {
    case Kind::missingValue:
        return QStringLiteral("Selected JSON value is not available: ") + title;
    case Kind::expectedObject:
        return QStringLiteral("Selected JSON value is not an object: ") + title;
    case Kind::expectedList:
        return QStringLiteral("Selected JSON value is not a list: ") + title;
    case Kind::emptyList:
        return QStringLiteral("Selected JSON list is empty: ") + title;
    case Kind::noJSON:
        break;
    }
    return QStringLiteral("Previous action result is not JSON");
}

} // namespace zavovoz
