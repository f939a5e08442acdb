#pragma once
// Why an app step could not build or send its request, as the sentence a user reads where no
// app-specific text applies: a missing or malformed input (named by its label, unchanged), a
// missing key or project, no record to test with, or an unknown request.

#include "Support/ZavovozError.h"

#include <QString>

namespace zavovoz {

class AutomationAppConnectorError : public ZavovozError {
public:
    enum class Kind {
        missingRequiredInput, // carries the input's label
        invalidJSON, // carries the input's label
        invalidInput, // carries the input's label
        missingAPIKey,
        missingProjectID,
        missingTriggerRecord,
        unknownAction,
    };

    explicit AutomationAppConnectorError(Kind kind, QString label = {});

    Kind kind() const noexcept { return m_kind; }
    const QString& label() const noexcept { return m_label; }

    friend bool operator==(const AutomationAppConnectorError& a, const AutomationAppConnectorError& b)
    {
        return a.m_kind == b.m_kind && a.m_label == b.m_label;
    }

private:
    Kind m_kind;
    QString m_label;
};

} // namespace zavovoz
