#pragma once
// What a verification launch leaves behind: the JSON report of the window's store and key
// window (13 keys, sorted, indented) and a PNG of the key window. Failures are one line on
// standard error with a fixed prefix and never stop the application.
// Main thread only.

#include <QJsonObject>
#include <QUrl>

class QWidget;

namespace zavovoz {

class SpreadsheetStore;

class VerificationOutput {
public:
    // Reloads the store's library list and recent files, then writes the report.
    static void writeVerificationReport(const QUrl& reportURL, SpreadsheetStore& store);
    // The key window, or else the first visible window; nothing when there is none.
    static void writeVerificationScreenshot(const QUrl& screenshotURL);
    // The report's object for `store` and `keyWindow` (which may be null).
    static QJsonObject report(SpreadsheetStore& store, const QWidget* keyWindow);
    // The application's key window, or else its first visible top-level window.
    static QWidget* screenshotWindow();
};

} // namespace zavovoz
