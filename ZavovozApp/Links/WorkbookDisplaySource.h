#pragma once
// A display source over the store's open workbook. Link targets come from the link graph when
// one is given (no fall back), otherwise from the project database through the repository's
// link reader, one query per call; a failing read counts as a record without links.
// Immutable once built. Thread: with a graph, any thread; without one, the reader runs on the
// caller's thread (the store uses it on the main thread).

#include "Links/LinkedRecordDisplayIndex.h"
#include "Links/LinkedRecordTargetGraph.h"
#include "Model/LinkedRecordDisplaySource.h"
#include "Model/SpreadsheetSheet.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <optional>

namespace zavovoz {

class WorkbookDisplaySource final : public LinkedRecordDisplaySource {
public:
    // The repository's linkedRecordIDs(recordID, fieldID, projectID); it may throw.
    using LinkedRecordIDsReader
        = std::function<QList<QUuid>(const QUuid& recordID, const QUuid& fieldID, const QUuid& projectID)>;

    // Indexes the tables as SheetsLinkedRecordDisplaySource does.
    WorkbookDisplaySource(QList<SpreadsheetSheet> sheets, const QUuid& projectID, LinkedRecordIDsReader repository,
        std::optional<LinkedRecordTargetGraph> linkGraph);

    QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID) const override;
    std::optional<SheetColumnType> columnType(const QUuid& fieldID) const override;
    std::optional<LinkedRecordFieldOptions> linkedRecordOptions(const QUuid& fieldID) const override;
    std::optional<LookupFieldOptions> lookupOptions(const QUuid& fieldID) const override;
    std::optional<QUuid> primaryFieldID(const QUuid& recordID) const override;
    QString displayValue(const QUuid& recordID, const QUuid& fieldID) const override;

    const QList<SpreadsheetSheet>& sheets() const { return m_index.sheets(); }
    const QUuid& projectID() const { return m_projectID; }
    const std::optional<LinkedRecordTargetGraph>& linkGraph() const { return m_linkGraph; }
    const LinkedRecordDisplayIndex& index() const { return m_index; }

private:
    LinkedRecordDisplayIndex m_index;
    QUuid m_projectID;
    LinkedRecordIDsReader m_repository;
    std::optional<LinkedRecordTargetGraph> m_linkGraph;
};

} // namespace zavovoz
