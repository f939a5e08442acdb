#include "Workspace/Kanban/KanbanRecordEditorView.h"

#include "Model/SheetColumnTypeCapabilities.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreKanban.h"

namespace zavovoz {

namespace {

QList<RecordViewField> kanbanSheetFormFields(const QList<KanbanRecordField>& fields)
{
    QList<RecordViewField> rows;
    rows.reserve(fields.size());
    for (const KanbanRecordField& field : fields) {
        // Typed text never becomes an attachment: file fields are read only here as in the
        // record editor.
        const bool editable = field.isEditable && capabilities(field.type).acceptsTypedText;
        rows.append({ field.id, field.column, field.name, field.value, field.type, editable });
    }
    return rows;
}

RecordFormPurpose kanbanSheetPurpose(const KanbanRecordSheet& sheet)
{
    return sheet.kind() == KanbanRecordSheet::Kind::edit ? RecordFormPurpose::edit : RecordFormPurpose::create;
}

} // namespace

KanbanRecordEditorView::KanbanRecordEditorView(
    SpreadsheetStore& store, const KanbanRecordSheet& sheet, std::function<void()> dismiss, QWidget* parent)
    : RecordFormView(kanbanSheetPurpose(sheet), RecordFormBooleans::text, std::move(dismiss), parent)
    , m_store(store)
    , m_sheet(sheet)
{
    const bool edit = m_sheet.kind() == KanbanRecordSheet::Kind::edit;
    // Link texts are display names: links are chosen in the picker, as in the record editor.
    allowLinkPicking(m_store, edit ? std::optional<QUuid>(m_sheet.recordID()) : std::nullopt);
    load(kanbanSheetFormFields(edit ? m_store.kanban().kanbanRecordFields(m_sheet.recordID())
                                    : m_store.kanban().newKanbanRecordFields(m_sheet.column())));
}

bool KanbanRecordEditorView::write(const RecordFormValues& values)
{
    if (m_sheet.kind() == KanbanRecordSheet::Kind::edit) {
        m_store.kanban().updateKanbanRecord(m_sheet.recordID(), values);
        return true;
    }
    return m_store.kanban().addKanbanRecord(values).recordID.has_value();
}

} // namespace zavovoz
