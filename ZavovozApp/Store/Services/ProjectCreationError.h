#pragma once
// Why a new project was not made: its destination was refused (the message says why and is
// shown unchanged), or the template asked for is not part of this build.
// A value; copy freely, any thread.

#include "Support/ZavovozError.h"

#include <QString>

namespace zavovoz {

class ProjectCreationError : public ZavovozError {
public:
    enum class Kind { destinationRefused, templateUnavailable };

    // `detail` is the refusal's message, or the template's title.
    ProjectCreationError(Kind kind, const QString& detail);

    Kind kind() const noexcept { return m_kind; }
    // The refusal of a destination, if `failure` is one.
    static const ProjectCreationError* destinationRefusal(const std::exception& failure);

private:
    Kind m_kind;
};

} // namespace zavovoz
