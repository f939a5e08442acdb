#pragma once
// The linked-record display source over one stored project while it is loaded: link lists,
// field types and options, primary fields and display texts come from the model. Holds a
// copy of the model (cheap: implicitly shared); immutable; used within one table's
// materialisation on the loading thread.

#include "Model/LinkedRecordDisplaySource.h"
#include "Persistence/Stored/StoredProjectModel.h"

namespace zavovoz {

class StoredModelDisplaySource : public LinkedRecordDisplaySource {
public:
    explicit StoredModelDisplaySource(StoredProjectModel model);

    const StoredProjectModel& model() const { return m_model; }

    QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID) const override;
    std::optional<SheetColumnType> columnType(const QUuid& fieldID) const override;
    std::optional<LinkedRecordFieldOptions> linkedRecordOptions(const QUuid& fieldID) const override;
    std::optional<LookupFieldOptions> lookupOptions(const QUuid& fieldID) const override;
    // The first field (by order) of the record's table; absent when either is unknown.
    std::optional<QUuid> primaryFieldID(const QUuid& recordID) const override;
    QString displayValue(const QUuid& recordID, const QUuid& fieldID) const override;

private:
    StoredProjectModel m_model;
};

} // namespace zavovoz
