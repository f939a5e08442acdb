/*
 * Prefixes the message with fixed text and keeps the failure's kind.
 */
#include "Model/ModelDecodingError.h"

namespace zavovoz {

ModelDecodingError::ModelDecodingError(const QString& message, Kind kind)
    : ZavovozError(QStringLiteral("The data could not be read: %1").arg(message))
    , m_kind(kind)
{
}

} // namespace zavovoz
