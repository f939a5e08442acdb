#include "TestSupport/ScopedTimeZone.h"

#include <QtGlobal>
#include <ctime>

namespace zavovoz::testing {

ScopedTimeZone::ScopedTimeZone(const char* zone)
    : m_saved(qEnvironmentVariableIsSet("TZ") ? std::optional(qgetenv("TZ")) : std::nullopt)
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_saved)
        qputenv("TZ", *m_saved);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace zavovoz::testing
