#pragma once
// Why a built-in template's project was not made although its database was: a record link
// could not be written, so the half-made project was removed again, files included. The
// description names the link write's failure; `failure()` carries it unchanged.
// A value; copy freely, any thread.

#include "Support/ZavovozError.h"

#include <exception>

namespace zavovoz {

class TemplateCreationError : public ZavovozError {
public:
    explicit TemplateCreationError(std::exception_ptr linkWriteFailure);

    const std::exception_ptr& failure() const noexcept { return m_failure; }

private:
    std::exception_ptr m_failure;
};

} // namespace zavovoz
