#pragma once
// What the export toast shows of a CSV or XLSX export: running, or done with its file.
// A value; copy freely, any thread.

#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct FileExportStatus {
    enum class Kind { csv, xlsx };
    enum class Phase { exporting, exported };

    QUuid id;
    Kind kind = Kind::csv;
    QString fileName;
    Phase phase = Phase::exporting;
    std::optional<QUrl> fileURL;

    bool canReveal() const { return phase == Phase::exported && fileURL.has_value(); }
    friend bool operator==(const FileExportStatus&, const FileExportStatus&) = default;
};

} // namespace zavovoz
