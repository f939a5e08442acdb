#pragma once
// Collects the lines one component writes while it lives (its "zavovoz.<component>" category),
// for tests of console trails; other messages go on to the handler before it. One at a time;
// lines may arrive from any thread.

#include <QByteArray>
#include <QStringList>

namespace zavovoz::testing {

class LogCapture {
public:
    // `component` as the code names it, e.g. "GoogleSheetsImport".
    explicit LogCapture(const char* component);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Each line as written so far, prefix included.
    QStringList lines() const;
    // The lines that contain `text`.
    QStringList linesContaining(const QString& text) const;
    void clear();
};

} // namespace zavovoz::testing
