#pragma once
// One rendered HTTP request of an HTTP step or an app action, before it is checked: method,
// URL text with its query, headers in order and body (sent only with POST), with the header
// checks and the plain-text previews that step tests show. A value; any thread.

#include "Model/Automation/AutomationHTTPMethod.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace zavovoz {

struct AutomationHTTPRenderedHeader {
    QString name;
    QString value;

    // The header with name and value trimmed; throws AutomationHTTPRequestError for an empty
    // name, a name with a line break or colon, or a value with a line break inside.
    static AutomationHTTPRenderedHeader validated(QStringView name, QStringView value);

    friend bool operator==(const AutomationHTTPRenderedHeader&, const AutomationHTTPRenderedHeader&) = default;
};

struct AutomationHTTPRequest {
    AutomationHTTPMethod method = AutomationHTTPMethod::get;
    QString url; // may carry white space around it
    QList<AutomationHTTPRenderedHeader> headers;
    QString body;

    // Every header validated in list order; the first failure is thrown.
    QList<AutomationHTTPRenderedHeader> validatedHeaders() const;
    // Trimmed name and value of every header whose trimmed name is not empty; unchecked.
    QList<AutomationHTTPRenderedHeader> displayHeaders() const;
    QString formattedInput() const;
    // The same with the values of credential headers, query items and JSON body members
    // ("api_key") shown as "<redacted>".
    QString redactedFormattedInput() const;
    static QString redactedHeaderValue(QStringView name, const QString& value);

    // Line feed, vertical tab, form feed, carriage return, next line, line and paragraph separators.
    static bool containsLineBreak(QStringView text);

    friend bool operator==(const AutomationHTTPRequest&, const AutomationHTTPRequest&) = default;
};

} // namespace zavovoz
