#pragma once
// A request that never got an answer: no connection, or no more of it within the time. HTTP
// clients throw it unchanged to their callers; the description is the transport's own text.

#include "Support/ZavovozError.h"

#include <QString>

namespace zavovoz {

class TransportError : public ZavovozError {
public:
    enum class Kind { connectionFailed, timedOut };

    TransportError(Kind kind, QString description);

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

} // namespace zavovoz
