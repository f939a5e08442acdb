#pragma once
// The application data folder cannot be had: this user has no data folder, or the folder
// cannot be made. Nothing is then stored anywhere else; the application reports it.

#include "Support/ZavovozError.h"

namespace zavovoz {

class AppDataDirectoryError : public ZavovozError {
public:
    enum class Case {
        notFound, // no per-user data folder is known
        notCreated, // the folder, or a folder above it, could not be made
        notPrivate, // the folder is a symbolic link or belongs to another user
    };

    AppDataDirectoryError(Case failure, const QString& folder);
    Case failure() const { return m_case; }
    const QString& folder() const { return m_folder; }

private:
    Case m_case;
    QString m_folder;
};

} // namespace zavovoz
