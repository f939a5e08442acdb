#pragma once
// How the kanban board asks the window for its record sheet: on a card's record, or to add a
// record in one of the board's columns. A value; copy freely, any thread.

#include "Store/Views/KanbanBoard.h"

#include <QString>
#include <QUuid>

namespace zavovoz {

class KanbanRecordSheet {
public:
    enum class Kind { edit, create };

    static KanbanRecordSheet edit(const QUuid& recordID);
    static KanbanRecordSheet create(const KanbanBoardColumn& column);

    Kind kind() const { return m_kind; }
    // The card's record (edit only).
    const QUuid& recordID() const { return m_recordID; }
    // The column the new record is for, as it was when its button was pressed (create only).
    const KanbanBoardColumn& column() const { return m_column; }

    // "edit-" and the record id; "create-" and the column's id, so two sheets for one column
    // are one presentation.
    QString identityText() const;

    friend bool operator==(const KanbanRecordSheet&, const KanbanRecordSheet&) = default;

private:
    Kind m_kind = Kind::create;
    QUuid m_recordID;
    KanbanBoardColumn m_column;
};

} // namespace zavovoz
