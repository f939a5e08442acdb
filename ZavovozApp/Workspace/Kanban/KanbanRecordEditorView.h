#pragma once
// The kanban board's record sheet: the record form on a card's record, or on a new record for
// a column, its group field prefilled with the column's value. Every field, booleans too, is
// edited as text, but links are chosen with the linked-record picker; files, lookups, buttons
// and the record times are shown, not edited. Saves
// through the kanban writes ("Added record", "Updated card"). Owned by its presenter; the
// store outlives it; main thread.

#include "Workspace/Kanban/KanbanRecordSheet.h"
#include "Workspace/RecordEditor/RecordFormView.h"

namespace zavovoz {

class SpreadsheetStore;

class KanbanRecordEditorView : public RecordFormView {
    Q_OBJECT
public:
    KanbanRecordEditorView(SpreadsheetStore& store, const KanbanRecordSheet& sheet, std::function<void()> dismiss,
        QWidget* parent = nullptr);

    const KanbanRecordSheet& sheet() const { return m_sheet; }

protected:
    bool write(const RecordFormValues& values) override;

private:
    SpreadsheetStore& m_store;
    KanbanRecordSheet m_sheet;
};

} // namespace zavovoz
