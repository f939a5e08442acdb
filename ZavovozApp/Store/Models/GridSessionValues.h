#pragma once
// Small values of the grid session and the project library: the workspace half shown, the
// long-edit banner and the import progress sheet. Values; copy freely, any thread.

#include <QString>
#include <QUuid>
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
    std::optional<double> progress; // the share of the project written, 0 to 1, once writing
    friend bool operator==(const ProjectImportProgress&, const ProjectImportProgress&) = default;
};

} // namespace zavovoz
