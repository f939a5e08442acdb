/*
 * Describes an exception by its class name, a code and whether it is a cancellation, leaving its
 * message out. The object's actual type decides, even through a base reference.
 */
#include "AppServices/Analytics/AnalyticsErrorFacts.h"

#include "Persistence/Sqlite/CancellationError.h"
#include "Support/TransportError.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace zavovoz {

namespace {

QString className(const std::exception& error)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free. If it fails, the raw type
    // name is used.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), &std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : typeid(error).name());
    const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
    return scope < 0 ? name : name.mid(scope + 2);
}

} // namespace

AnalyticsErrorFacts AnalyticsErrorFacts::of(const std::exception& error)
{
    AnalyticsErrorFacts facts;
    facts.kind = className(error);
    // A ProcessLaunchError, for example, gets "ProcessLaunchError_0".
    facts.derivedCode
        = dynamic_cast<const TransportError*>(&error) ? QStringLiteral("transport") : facts.kind + QStringLiteral("_0");
    facts.isCancellation = dynamic_cast<const CancellationError*>(&error) != nullptr;
    return facts;
}

} // namespace zavovoz
