#pragma once
// What analytics may say about a failure without its message: the kind of error, a short
// code derived from it, the HTTP status it carries and whether it is a cancellation (never
// reported). Built from any exception; a client of a service can fill one in itself. A value;
// any thread.

#include <QString>
#include <exception>
#include <optional>

namespace zavovoz {

struct AnalyticsErrorFacts {
    QString kind; // the error's class name without its namespace
    QString derivedCode; // "<kind>_<code>"; the code is 0 for errors that carry none
    std::optional<int> httpStatus;
    bool isCancellation = false;

    static AnalyticsErrorFacts of(const std::exception& error);
};

} // namespace zavovoz
