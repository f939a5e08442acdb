#pragma once
// What the window tells the user: the one-line status, the alert and the document's title.
// Implemented by SpreadsheetStore; main thread only.

#include <QString>
#include <optional>

namespace zavovoz {

// What a status text reports. The status bar shows each report until the person's next key or
// click, so that it is the last outcome of what the person did; the kind decides how a later
// report of the same action stands to it.
enum class StatusReport {
    // An operation's outcome or refusal: replaces the report shown.
    outcome,
    // The outcome of work an operation ran within itself (the automations its edit fired): the
    // operation's own text, reported again in the same turn, does not overwrite it.
    followingOutcome,
    // A save of the open project failed: the report, until a later save's success ends it.
    saveFailed,
    // A save of the open project came through: the save state says so, so it is no report of
    // its own; it ends the report of a failed save still standing, and no other.
    saved,
};

class StatusLine {
public:
    virtual ~StatusLine() = default;

    // An operation's outcome (StatusReport::outcome).
    virtual void setStatusText(const QString& text) = 0;
    virtual void reportStatus(const QString& text, StatusReport) { setStatusText(text); }
    // The text the status line shows now.
    virtual QString shownStatusText() const { return {}; }
    // When present, the window shows an alert with this message.
    virtual void setAlertMessage(const std::optional<QString>& message) = 0;
    virtual QString documentTitle() const = 0;
};

} // namespace zavovoz
