#pragma once
// The outside programs a file import is compared with: the sqlite3 shell's .import of a CSV
// and LibreOffice's headless conversion, each started as a user would start it and timed
// from start to exit (the conversion's peak memory too). Synchronous; any thread with no event loop needs.

#include <QString>
#include <QStringList>
#include <optional>

namespace zavovoz {

class ExternalConverters {
public:
    // One run of a program to its exit: its wall time and the peak resident set of the
    // process and of every process it started and waited for (wait4's ru_maxrss).
    struct Run {
        double seconds = 0;
        qint64 peakKibibytes = 0;
    };
    // Runs `program` with `arguments`, its standard output dropped; none when it cannot be
    // started or ends other than with status 0. The peak is the program's own where GNU time is
    // installed, else it also holds the caller's resident set.
    static std::optional<Run> measuredRun(const QString& program, const QStringList& arguments);

    // Seconds for `sqlite3 -csv :memory: ".import FILE t"`; none when sqlite3 is missing or fails.
    static std::optional<double> sqliteShellImportSeconds(const QString& csvPath);
    // Seconds for `soffice --headless --convert-to FORMAT --outdir DIR FILE`, with its own
    // profile (made on first use, untimed); none when soffice is missing or fails.
    static std::optional<double> officeConversionSeconds(
        const QString& inputPath, const QString& format, const QString& outputFolder);
    // The same conversion with its peak memory.
    static std::optional<Run> officeConversion(
        const QString& inputPath, const QString& format, const QString& outputFolder);

private:
    // The child's peak from wait4.
    static std::optional<Run> forkedRun(const QString& program, const QStringList& arguments);
};

} // namespace zavovoz
