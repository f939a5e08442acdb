#pragma once
// How a board asks the window for the record editor: on an existing record, or to add a record
// with initial cell texts by field; and the window's record dialog built from it or from the
// kanban board's sheet. Values; copy freely, any thread.

#include "Workspace/Kanban/KanbanRecordSheet.h"

#include <QMap>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class RecordEditorMode {
public:
    enum class Kind { edit, create };

    static RecordEditorMode edit(const QUuid& recordID);
    static RecordEditorMode create(const QMap<QUuid, QString>& initialValues = {});

    Kind kind() const { return m_kind; }
    // The record to edit (edit only).
    const QUuid& recordID() const { return m_recordID; }
    // The initial texts by field (create only; may be empty).
    const QMap<QUuid, QString>& initialValues() const { return m_initialValues; }

    // "edit-" and the record id; "create-" and the field ids sorted as text, joined by "-".
    // The initial texts take no part.
    QString identityText() const;

    friend bool operator==(const RecordEditorMode&, const RecordEditorMode&) = default;

private:
    Kind m_kind = Kind::create;
    QUuid m_recordID;
    QMap<QUuid, QString> m_initialValues;
};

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
