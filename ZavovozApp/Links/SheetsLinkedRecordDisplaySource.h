#pragma once
// A display source over a list of tables and a link graph: the one the derived refresh
// builds. Link targets come only from the graph. Holds nothing but values and never changes
// after it is built, so any thread may use it.

#include "Links/LinkedRecordDisplayIndex.h"
#include "Links/LinkedRecordTargetGraph.h"
#include "Model/LinkedRecordDisplaySource.h"
#include "Model/SpreadsheetSheet.h"

#include <QList>

namespace zavovoz {

class SheetsLinkedRecordDisplaySource final : public LinkedRecordDisplaySource {
public:
    // Indexes every field and record id of the tables in one pass; a later id wins.
    SheetsLinkedRecordDisplaySource(QList<SpreadsheetSheet> sheets, LinkedRecordTargetGraph linkGraph);

    QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID) const override;
    std::optional<SheetColumnType> columnType(const QUuid& fieldID) const override;
    std::optional<LinkedRecordFieldOptions> linkedRecordOptions(const QUuid& fieldID) const override;
    std::optional<LookupFieldOptions> lookupOptions(const QUuid& fieldID) const override;
    std::optional<QUuid> primaryFieldID(const QUuid& recordID) const override;
    QString displayValue(const QUuid& recordID, const QUuid& fieldID) const override;

    const QList<SpreadsheetSheet>& sheets() const { return m_index.sheets(); }
    const LinkedRecordTargetGraph& linkGraph() const { return m_linkGraph; }
    const LinkedRecordDisplayIndex& index() const { return m_index; }

private:
    LinkedRecordDisplayIndex m_index;
    LinkedRecordTargetGraph m_linkGraph;
};

} // namespace zavovoz
