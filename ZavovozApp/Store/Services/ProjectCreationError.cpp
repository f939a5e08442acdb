#include "Store/Services/ProjectCreationError.h"

namespace zavovoz {

namespace {

QString describe(ProjectCreationError::Kind kind, const QString& detail)
{
    switch (kind) {
    case ProjectCreationError::Kind::destinationRefused:
        return detail;
    case ProjectCreationError::Kind::templateUnavailable:
        return QStringLiteral("The template ") + detail + QStringLiteral(" is not available.");
    }
    return detail;
}

} // namespace

ProjectCreationError::ProjectCreationError(Kind kind, const QString& detail)
    : ZavovozError(describe(kind, detail))
    , m_kind(kind)
{
}

const ProjectCreationError* ProjectCreationError::destinationRefusal(const std::exception& failure)
{
    const auto* error = dynamic_cast<const ProjectCreationError*>(&failure);
    return error && error->kind() == Kind::destinationRefused ? error : nullptr;
}

} // namespace zavovoz
