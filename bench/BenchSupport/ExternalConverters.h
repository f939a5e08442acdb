#pragma once
// The outside programs a file import is compared with: the sqlite3 shell's .import of a CSV
// and LibreOffice's headless conversion, each started as a user would start it and timed
// from start to exit. Synchronous; any thread with no event loop needs.

#include <QString>
#include <optional>

namespace zavovoz {

class ExternalConverters {
public:
    // Seconds for `sqlite3 -csv :memory: ".import FILE t"`; none when sqlite3 is missing or fails.
    static std::optional<double> sqliteShellImportSeconds(const QString& csvPath);
    // Seconds for `soffice --headless --convert-to FORMAT --outdir DIR FILE`, with its own
    // profile (made on first use, untimed); none when soffice is missing or fails.
    static std::optional<double> officeConversionSeconds(
        const QString& inputPath, const QString& format, const QString& outputFolder);
};

} // namespace zavovoz
