#pragma once
// Why a web page reader returned no digest; the description is the sentence shown to the user.
// Transport failures reach callers as TransportError instead.

#include "Support/ZavovozError.h"

namespace zavovoz {

class AutomationWebBrowserError : public ZavovozError {
public:
    enum class Kind {
        emptyRequest,
        requestFailed, // no HTTP answer, or a status outside 200 to 399
        timeout,
        extractionFailed,
        unsupportedURLScheme, // only http and https pages are read
    };

    explicit AutomationWebBrowserError(Kind kind);

    Kind kind() const noexcept { return m_kind; }

private:
    Kind m_kind;
};

} // namespace zavovoz
