#pragma once
// The record editor the window's dialog shows, built from a board's request: the record form
// of the gallery or calendar, or the kanban board's record sheet. A value; copy freely, any
// thread.

#include "Workspace/Kanban/KanbanRecordSheet.h"
#include "Workspace/RecordEditor/RecordEditorMode.h"

#include <QString>
#include <optional>

namespace zavovoz {

// The record editor the window's dialog shows: the record form of a board, or the kanban
// board's record sheet. Two dialogs of the same id are one presentation. Made implicitly from
// either request, so a board hands its own request to the window unchanged.
class WorkspaceRecordDialog {
public:
    WorkspaceRecordDialog(const RecordEditorMode& mode) // NOLINT(google-explicit-constructor)
        : m_record(mode)
    {
    }
    WorkspaceRecordDialog(const KanbanRecordSheet& sheet) // NOLINT(google-explicit-constructor)
        : m_kanban(sheet)
    {
    }

    // The record form's request; none for the kanban sheet.
    const std::optional<RecordEditorMode>& record() const { return m_record; }
    // The kanban sheet's request; none for the record form.
    const std::optional<KanbanRecordSheet>& kanban() const { return m_kanban; }

    // "record-" and the mode's identity, or "kanban-" and the sheet's.
    QString id() const
    {
        return m_record ? QStringLiteral("record-") + m_record->identityText()
                        : QStringLiteral("kanban-") + m_kanban->identityText();
    }
    friend bool operator==(const WorkspaceRecordDialog&, const WorkspaceRecordDialog&) = default;

private:
    std::optional<RecordEditorMode> m_record;
    std::optional<KanbanRecordSheet> m_kanban;
};

} // namespace zavovoz
