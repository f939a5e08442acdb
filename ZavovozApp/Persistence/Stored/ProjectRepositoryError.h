#pragma once
// The repository's failure kinds. They carry no values; the description is the case name.
// projectNotFound is also the failure for a stored identifier that is not UUID text.

#include "Support/ZavovozError.h"

namespace zavovoz {

class ProjectRepositoryError : public ZavovozError {
public:
    enum class Kind { projectNotFound, tableNotFound, fieldNotFound, recordNotFound };

    explicit ProjectRepositoryError(Kind kind);
    Kind kind() const { return m_kind; }
    bool operator==(const ProjectRepositoryError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

} // namespace zavovoz
