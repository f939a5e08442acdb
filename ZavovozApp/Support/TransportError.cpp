#include "Support/TransportError.h"

namespace zavovoz {

TransportError::TransportError(Kind kind, QString description)
    : ZavovozError(std::move(description))
    , m_kind(kind)
{
}

} // namespace zavovoz
