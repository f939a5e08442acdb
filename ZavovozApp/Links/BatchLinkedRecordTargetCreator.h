#pragma once
// Finds or makes the records of one target table that the names of one batch point to: names
// are matched by their folded display text (the first record of a name winning), and a name
// without a match becomes a new record in the first record row from the top without any
// non-blank cell, the table growing by twenty spare rows beyond it. Owns a working copy of
// the table, which the caller writes back when didCreate() is set.
// A value used by one batch on one thread.

#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class BatchLinkedRecordTargetCreator {
public:
    // `displayColumn`: the 1-based column whose text names a record.
    BatchLinkedRecordTargetCreator(SpreadsheetSheet sheet, qint64 displayColumn);

    // The record the name (already trimmed) points to, made when there is none; none when
    // the name is blank or the table has no record or field for the row and column it would take.
    std::optional<QUuid> findOrCreateRecordID(const QString& name);

    const SpreadsheetSheet& sheet() const { return m_sheet; }
    qint64 displayColumn() const { return m_displayColumn; }
    bool didCreate() const { return m_didCreate; }
    // The name cells written for new records, in the order they were made.
    const QList<CellAddress>& createdCells() const { return m_createdCells; }

private:
    SpreadsheetSheet m_sheet;
    qint64 m_displayColumn;
    QHash<QString, QUuid> m_idByFoldedName;
    QSet<qint64> m_occupiedRows;
    qint64 m_cursor;
    bool m_didCreate = false;
    QList<CellAddress> m_createdCells;
};

} // namespace zavovoz
