#pragma once
// Every failure of a local model that the application itself names; the description is the
// text a cell or an automation step shows.

#include "Support/ZavovozError.h"

#include <QString>

#include <exception>

namespace zavovoz {

class LocalAIError : public ZavovozError {
public:
    enum class Case {
        runtimeFailed,
        unsupportedHardware,
        modelNotInstalled,
        modelNotInitialized,
        invalidJSON,
        timeout,
        cancelled,
        staleResult,
    };

    explicit LocalAIError(Case errorCase, const QString& message = {});
    static LocalAIError runtimeFailed(const QString& message) { return LocalAIError(Case::runtimeFailed, message); }

    Case errorCase() const noexcept { return m_case; }
    // The payload of runtimeFailed, as given.
    const QString& message() const noexcept { return m_message; }

    static QString errorDescription(Case errorCase, const QString& message);

private:
    Case m_case;
    QString m_message;
};

// The description of any failure, "Local AI could not finish." when it has none.
QString localAIErrorMessage(const std::exception_ptr& failure);

namespace LocalAIMessages {
inline constexpr auto couldNotFinish = "Local AI could not finish.";
inline constexpr auto couldNotStart = "Local AI could not start.";
inline constexpr auto alreadyRunning = "Local AI is already running.";
inline constexpr auto stoppedUnexpectedly = "Local AI stopped unexpectedly.";
inline constexpr auto unreadableResult = "Local AI returned a result the app could not read.";
inline constexpr auto emptyResult = "Local AI returned an empty result.";
} // namespace LocalAIMessages

} // namespace zavovoz
