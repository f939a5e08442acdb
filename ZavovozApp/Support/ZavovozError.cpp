#include "Support/ZavovozError.h"

namespace zavovoz {

ZavovozError::ZavovozError(QString description)
    : m_description(std::move(description))
    , m_utf8(m_description.toUtf8())
{
}

ZavovozError::~ZavovozError() = default;

} // namespace zavovoz
