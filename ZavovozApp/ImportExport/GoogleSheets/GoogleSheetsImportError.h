#pragma once
// Failures of a Google Sheets import that the application words itself; the description is
// the text a caller shows (for requestFailed, the message it carries).

#include "Support/ZavovozError.h"

#include <QString>

namespace zavovoz {

class GoogleSheetsImportError : public ZavovozError {
public:
    enum class Kind {
        requestFailed, // the service refused; the message is the service's or a fixed retry text
        invalidURL,
        serviceNotConfigured,
        invalidResponse,
    };

    explicit GoogleSheetsImportError(Kind kind, QString message = {});

    static GoogleSheetsImportError requestFailed(const QString& message)
    {
        return GoogleSheetsImportError(Kind::requestFailed, message);
    }

    Kind kind() const noexcept { return m_kind; }
    // The user-facing text: description() under the Part's name.
    const QString& errorDescription() const noexcept { return description(); }

private:
    Kind m_kind;
};

} // namespace zavovoz
