#pragma once
// Small values of the grid session and the project library: the workspace half shown, the
// long-edit banner and the import progress sheet. Values; copy freely, any thread.

#include <QString>
#include <QUuid>
#include <algorithm>
#include <optional>

namespace zavovoz {

enum class SpreadsheetWorkspaceSection { data, automations };

struct BulkTableEditState {
    QUuid id;
    QString message;
    std::optional<double> progress;
    bool canCancel = false;
    friend bool operator==(const BulkTableEditState&, const BulkTableEditState&) = default;
};

struct ProjectImportProgress {
    QString title;
    QString message;
    QString detail;
    std::optional<double> progress; // the share of the current step done, 0 to 1
    qint64 recordsRead = 0;
    qint64 recordsWritten = 0;
    std::optional<qint64> recordCount {}; // known once the file has been read
    bool canCancel = false; // false once the project is stored, or a cancel is under way
    // The open waits for another program's hold on the project's file: the screen beneath
    // stays usable (another project may be chosen) and the wait can be cancelled.
    bool waitsForHeldFile = false;

    // A write `written` of `total` done: the records written are the same share of the records,
    // so that the words keep to the bar's step.
    void setShareWritten(qint64 written, qint64 total)
    {
        progress = total > 0 ? double(written) / double(total) : 1.0;
        if (recordCount)
            recordsWritten = total > 0 ? *recordCount * std::clamp<qint64>(written, 0, total) / total : *recordCount;
    }
    friend bool operator==(const ProjectImportProgress&, const ProjectImportProgress&) = default;
};

} // namespace zavovoz
