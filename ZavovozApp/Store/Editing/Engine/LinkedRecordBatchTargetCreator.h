#pragma once
// Finds or makes the records of one target table that typed names point to, for the whole of
// one bulk edit: names are matched by their folded display text, the first record of a text
// winning, and a name without a match becomes a new record in the first blank record row
// from the top, the table growing when none is left. Owns a working copy of the table.
// A value used by one run on the engine's thread.

#include "Model/SpreadsheetSheet.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class LinkedRecordBatchTargetCreator {
public:
    // `displayColumn`: the 1-based column whose text names a record.
    LinkedRecordBatchTargetCreator(SpreadsheetSheet sheet, qint64 displayColumn);

    // The record the name (already trimmed) points to, made when there is none; none when
    // the table has no record or field for the row and column it would take.
    std::optional<QUuid> targetID(const QString& name);

    const SpreadsheetSheet& sheet() const { return m_sheet; }
    bool didCreate() const { return m_didCreate; }

private:
    SpreadsheetSheet m_sheet;
    qint64 m_displayColumn;
    QHash<QString, QUuid> m_idByFoldedName;
    QSet<qint64> m_occupiedRows;
    qint64 m_cursor;
    bool m_didCreate = false;
};

} // namespace zavovoz
