#pragma once
// The state of a window's latest table export, which the export toast shows: which export,
// its kind and file name, whether it is still running, and the written file once done.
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

    // The toast offers to show the file only once it is written.
    bool canRevealFile() const { return phase == Phase::exported && fileURL.has_value(); }

    friend bool operator==(const FileExportStatus&, const FileExportStatus&) = default;
};

} // namespace zavovoz
