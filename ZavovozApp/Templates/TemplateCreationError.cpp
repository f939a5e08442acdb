#include "Templates/TemplateCreationError.h"

#include "Persistence/Repository/ProjectRepository.h"

namespace zavovoz {

TemplateCreationError::TemplateCreationError(std::exception_ptr linkWriteFailure)
    : ZavovozError(QStringLiteral("The template's record links could not be written (")
        + ProjectRepository::errorText(linkWriteFailure) + QStringLiteral("), so the new project was removed."))
    , m_failure(std::move(linkWriteFailure))
{
}

} // namespace zavovoz
