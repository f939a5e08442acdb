#include "AI/LocalAIError.h"

namespace zavovoz {

LocalAIError::LocalAIError(Case errorCase, const QString& message)
    : ZavovozError(errorDescription(errorCase, message))
    , m_case(errorCase)
    , m_message(message)
{
}

QString LocalAIError::errorDescription(Case errorCase, const QString& message)
{
    switch (errorCase) {
    case Case::runtimeFailed:
        return message.isEmpty() ? QString::fromLatin1(LocalAIMessages::couldNotFinish) : message;
    case Case::unsupportedHardware:
        return QStringLiteral("This Local AI model is not supported on this computer.");
    case Case::modelNotInstalled:
        return QStringLiteral("Local AI model is not installed.");
    case Case::modelNotInitialized:
        return QString::fromLatin1(LocalAIMessages::couldNotStart);
    case Case::invalidJSON:
        return QStringLiteral("The model returned a result the app could not read.");
    case Case::timeout:
        return QStringLiteral("Local AI took too long to respond.");
    case Case::cancelled:
        return QStringLiteral("Local AI was cancelled.");
    case Case::staleResult:
        return QStringLiteral("The result is out of date because the source cells changed.");
    }
    return QString::fromLatin1(LocalAIMessages::couldNotFinish);
}

QString localAIErrorMessage(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ZavovozError& error) {
        if (!error.description().isEmpty())
            return error.description();
    } catch (const std::exception& error) {
        const QString text = QString::fromUtf8(error.what());
        if (!text.isEmpty())
            return text;
    } catch (...) {
    }
    return QString::fromLatin1(LocalAIMessages::couldNotFinish);
}

} // namespace zavovoz
