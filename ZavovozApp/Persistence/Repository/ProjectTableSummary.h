#pragma once
// One table of an open shell: its name, active view, fields, views and number of live
// records, without records or cells. A value on implicitly shared lists; any thread.

#include "Model/SheetView.h"
#include "Persistence/Window/TableDataField.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

// Whether a shell's read counts each table's live records: a scan of a million index entries
// that a window opening the project does not need (its rows come with their own count).
enum class ShellRecordCounts { counted, leftOut };

struct ProjectTableSummary {
    QUuid id;
    QString name;
    std::optional<QUuid> activeViewID; // as stored, even when it names no view
    QList<TableDataField> fields; // in field order
    QList<SheetView> views; // in view order; empty when the table has none
    qint64 recordCount = 0; // 0 in a shell read with its counts left out

    friend bool operator==(const ProjectTableSummary&, const ProjectTableSummary&) = default;
};

} // namespace zavovoz
