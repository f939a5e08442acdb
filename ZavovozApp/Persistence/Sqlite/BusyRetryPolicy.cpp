/*
 * Judges a failure by its text alone, so rewording the descriptions that DatabaseError builds can
 * change what run() repeats.
 */
#include "Persistence/Sqlite/BusyRetryPolicy.h"

#include "Support/ZavovozError.h"

namespace zavovoz {

QString BusyRetryPolicy::failureText(const std::exception& failure)
{
    if (const auto* error = dynamic_cast<const ZavovozError*>(&failure))
        return error->description();
    return QString::fromUtf8(failure.what());
}

bool BusyRetryPolicy::isBusyFailure(const QString& description)
{
    // The code name is enough, even when the engine's message is worded otherwise.
    return description.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
        || description.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive)
        || description.contains(QLatin1String("SQLITE_BUSY"), Qt::CaseInsensitive);
}

} // namespace zavovoz
