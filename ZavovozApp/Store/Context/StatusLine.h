#pragma once
// What the window tells the user: the one-line status, the alert and the document's title.
// Implemented by SpreadsheetStore; main thread only.

#include <QString>
#include <optional>

namespace zavovoz {

class StatusLine {
public:
    virtual ~StatusLine() = default;

    virtual void setStatusText(const QString& text) = 0;
    // The text the status line shows now.
    virtual QString shownStatusText() const { return {}; }
    // When present, the window shows an alert with this message.
    virtual void setAlertMessage(const std::optional<QString>& message) = 0;
    virtual QString documentTitle() const = 0;
};

} // namespace zavovoz
