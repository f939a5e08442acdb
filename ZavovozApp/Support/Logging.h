#pragma once
// Lines go through one Qt logging category per component, "zavovoz.<component>" in lower
// case, and carry the "[Zavovoz][Component] " prefix. Lines are written verbatim (never
// used as a format string). Thread-safe.

#include <QLoggingCategory>
#include <QString>

namespace zavovoz {

enum class LogLevel { Debug, Info, Warning, Error };

class Logging {
public:
    // "[Zavovoz][component] " + line
    static QString prefixed(const char* component, const QString& line);
    // The component's category, made on first use and kept until the process ends. Debug
    // lines are off unless ZAVOVOZ_DEBUG_LOG is set or a logging rule turns them on.
    static const QLoggingCategory& category(const char* component);
    static void write(LogLevel level, const char* component, const QString& line);
    static void info(const char* component, const QString& line) { write(LogLevel::Info, component, line); }
    static void warning(const char* component, const QString& line) { write(LogLevel::Warning, component, line); }
    static void error(const char* component, const QString& line) { write(LogLevel::Error, component, line); }

    // From then on the lines of the "zavovoz.*" categories reach stderr as they are, each
    // starting with its prefix; other messages go to the handler installed before. Once, from main.
    static void installLineHandler();

    // A header value is masked when its name holds a credential word.
    static bool isCredentialName(const QString& headerName);
    static QString maskedHeaderValue(const QString& headerName, const QString& value);
};

} // namespace zavovoz
