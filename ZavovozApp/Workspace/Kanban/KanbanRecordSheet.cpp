#include "Workspace/Kanban/KanbanRecordSheet.h"

#include "Support/UuidText.h"

namespace zavovoz {

KanbanRecordSheet KanbanRecordSheet::edit(const QUuid& recordID)
{
    KanbanRecordSheet sheet;
    sheet.m_kind = Kind::edit;
    sheet.m_recordID = recordID;
    return sheet;
}

KanbanRecordSheet KanbanRecordSheet::create(const KanbanBoardColumn& column)
{
    KanbanRecordSheet sheet;
    sheet.m_kind = Kind::create;
    sheet.m_column = column;
    // The cards are not the sheet's business and would only make copies heavy.
    sheet.m_column.cards.clear();
    return sheet;
}

QString KanbanRecordSheet::identityText() const
{
    if (m_kind == Kind::edit)
        return QStringLiteral("edit-") + UuidText::format(m_recordID);
    return QStringLiteral("create-") + m_column.id;
}

} // namespace zavovoz
