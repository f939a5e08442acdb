/*
 * Turns a failure case and its folder into the sentence shown to the user, and keeps both so that
 * a caller can branch on the case without parsing the text.
 */
#include "Persistence/Repository/AppDataDirectoryError.h"

namespace zavovoz {

namespace {

QString describe(AppDataDirectoryError::Case failure, const QString& folder)
{
    if (failure == AppDataDirectoryError::Case::notFound)
        return QStringLiteral("The application data folder could not be found.");
    if (failure == AppDataDirectoryError::Case::notPrivate)
        return QStringLiteral("The application data folder ") + folder
            + QStringLiteral(" is a symbolic link or belongs to another user. Zavovoz keeps projects only in a "
                             "folder of your own; remove it or choose another folder.");
    // notCreated has no test of its own: a case added to the enum without a branch above would be
    // reported with this sentence.
    return QStringLiteral("The application data folder could not be created at ") + folder + QLatin1Char('.');
}

} // namespace

AppDataDirectoryError::AppDataDirectoryError(Case failure, const QString& folder)
    : ZavovozError(describe(failure, folder))
    , m_case(failure)
    , m_folder(folder)
{
}

} // namespace zavovoz
