#pragma once
// What a new column starts with: the field types offered for the open project, the default
// options of a new column of a type, the first field of a table, and the save and row reload
// that created-at and updated-at columns need. Owned by its store; main thread only.

#include "Model/FieldOptions.h"
#include "Model/SheetColumnType.h"
#include "Model/SpreadsheetSheet.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QUuid>
#include <optional>

class QThreadPool;

namespace zavovoz {

class CloudState;
class DocumentState;
class ProjectRepository;
class RowWindows;
class SaveTarget;

class StoreColumnDefaults {
public:
    StoreColumnDefaults(
        DocumentState& document, SaveTarget& save, RowWindows& rows, CloudState& cloud, ProjectRepository& repository)
        : m_document(document)
        , m_save(save)
        , m_rows(rows)
        , m_cloud(cloud)
        , m_repository(repository)
    {
    }

    QList<SheetColumnType> availableColumnTypes() const;
    // Called after the per-column maps were shifted and the new column's type written, and
    // before its field id is in the table's list.
    std::optional<FieldOptions> defaultFieldOptions(
        SheetColumnType type, qint64 column, const SpreadsheetSheet& table) const;
    std::optional<QUuid> firstFieldID(const QUuid& tableID) const;
    // After the save, the rows are read again and the tables in memory get each record's
    // creation and update times from the file, as a load gives them.
    void refreshRecordTimestampsIfNeeded(SheetColumnType type);

private:
    std::optional<FieldOptions> linkedRecordDefaults(const SpreadsheetSheet& table) const;
    std::optional<FieldOptions> lookupDefaults(qint64 column, const SpreadsheetSheet& table) const;
    // Reads the record times of the tables with time fields off the main thread and writes
    // them into those fields' cells.
    void loadRecordTimes();
    void applyRecordTimes(const QHash<QUuid, QPair<QDateTime, QDateTime>>& times);

    DocumentState& m_document;
    SaveTarget& m_save;
    RowWindows& m_rows;
    CloudState& m_cloud;
    ProjectRepository& m_repository;
    QThreadPool* m_pool = nullptr; // a child of the store, so its reads are joined with it
};

} // namespace zavovoz
