#pragma once
// The read-only view of a project through which linked-record and lookup texts are computed:
// six questions about fields and records. Implementations are immutable once built and never
// throw; ids that no table holds give the empty answers described below.
// Thread: an implementation that holds only values may be used from any thread.

#include "Model/LinkedRecordFieldOptions.h"
#include "Model/LookupFieldOptions.h"
#include "Model/SheetColumnType.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class LinkedRecordDisplaySource {
public:
    virtual ~LinkedRecordDisplaySource() = default;

    // The records that the record's link field points to, in link order; empty when none.
    virtual QList<QUuid> linkedRecordIDs(const QUuid& recordID, const QUuid& fieldID) const = 0;
    // The field's type; none when no table holds the field; text when its column has no
    // entry in the table's column types.
    virtual std::optional<SheetColumnType> columnType(const QUuid& fieldID) const = 0;
    // The link part of the field's options; none when no table holds the field or it has none.
    virtual std::optional<LinkedRecordFieldOptions> linkedRecordOptions(const QUuid& fieldID) const = 0;
    // The lookup part of the field's options; none under the same conditions.
    virtual std::optional<LookupFieldOptions> lookupOptions(const QUuid& fieldID) const = 0;
    // The first field of the table that holds the record; none when no table holds it or
    // the table has no fields.
    virtual std::optional<QUuid> primaryFieldID(const QUuid& recordID) const = 0;
    // The shown text of the record's cell in the field; empty when either is unknown, when
    // they lie in different tables, or when there is no cell.
    virtual QString displayValue(const QUuid& recordID, const QUuid& fieldID) const = 0;

protected:
    LinkedRecordDisplaySource() = default;
    LinkedRecordDisplaySource(const LinkedRecordDisplaySource&) = default;
    LinkedRecordDisplaySource& operator=(const LinkedRecordDisplaySource&) = default;
};

} // namespace zavovoz
