/*
 * Builds the repository's error, handing the name of its kind to the base class as the text.
 */
#include "Persistence/Stored/ProjectRepositoryError.h"

namespace zavovoz {

namespace {

QString caseName(ProjectRepositoryError::Kind kind)
{
    switch (kind) {
    case ProjectRepositoryError::Kind::projectNotFound:
        return QStringLiteral("projectNotFound");
    case ProjectRepositoryError::Kind::tableNotFound:
        return QStringLiteral("tableNotFound");
    case ProjectRepositoryError::Kind::fieldNotFound:
        return QStringLiteral("fieldNotFound");
    case ProjectRepositoryError::Kind::recordNotFound:
        return QStringLiteral("recordNotFound");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // about a kind added but not named.
    return {};
}

} // namespace

ProjectRepositoryError::ProjectRepositoryError(Kind kind)
    : ZavovozError(caseName(kind))
    , m_kind(kind)
{
}

} // namespace zavovoz
