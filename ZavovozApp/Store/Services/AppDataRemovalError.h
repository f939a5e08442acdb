#pragma once
// A file or folder of the application's data that could not be removed: the path and the
// file system's own message ride along for the caller's log and alert. Any thread.

#include "Support/ZavovozError.h"

#include <QString>

namespace zavovoz {

class AppDataRemovalError : public ZavovozError {
public:
    enum class Kind { removalFailed };

    AppDataRemovalError(QString path, QString systemMessage)
        : ZavovozError(QStringLiteral("The application data could not be removed."))
        , m_path(std::move(path))
        , m_systemMessage(std::move(systemMessage))
    {
    }

    Kind kind() const noexcept { return Kind::removalFailed; }
    const QString& path() const noexcept { return m_path; }
    const QString& systemMessage() const noexcept { return m_systemMessage; }

private:
    QString m_path;
    QString m_systemMessage;
};

} // namespace zavovoz
