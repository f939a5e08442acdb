#include "Store/Services/ContentTypes.h"

namespace zavovoz {

// Fixed texts rather than a look-up in the system's MIME database: that database differs
// between machines, and these three must be offered on every one.
const ContentType& ContentTypes::csv()
{
    static const ContentType type { QStringLiteral("csv"), QStringLiteral("text/csv") };
    return type;
}

const ContentType& ContentTypes::xlsx()
{
    static const ContentType type { QStringLiteral("xlsx"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet") };
    return type;
}

const ContentType& ContentTypes::xlsm()
{
    static const ContentType type { QStringLiteral("xlsm"),
        QStringLiteral("application/vnd.ms-excel.sheet.macroEnabled.12") };
    return type;
}

const QList<ContentType>& ContentTypes::importable()
{
    static const QList<ContentType> types { csv(), xlsx(), xlsm() };
    return types;
}

} // namespace zavovoz
