#pragma once
// URLs as log lines show them: scheme, host, port and path, without the user name, password,
// query and fragment, which can carry credentials. Every line that names a URL writes it
// through `of`, and Logging passes every line through `throughout`. Pure; any thread.

#include <QString>
#include <QUrl>

namespace zavovoz {

class LoggableURL {
public:
    static QString of(const QUrl& url);
    // The text with each URL in it ("scheme://...") cut down as `of` cuts it; for texts that
    // quote a whole URL, such as the network layer's error strings.
    static QString throughout(const QString& text);
};

} // namespace zavovoz
