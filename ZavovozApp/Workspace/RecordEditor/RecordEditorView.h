#pragma once
// The record editor that the gallery and calendar boards and the grid open: the record form
// on a record of the active table, or on a new record with initial texts. Saves through the
// store's record writes with "Added record" or "Updated record"; a refused value is named in
// the status. Owned by its presenter; the store outlives it; main thread.

#include "Workspace/RecordEditor/RecordEditorMode.h"
#include "Workspace/RecordEditor/RecordFormView.h"

namespace zavovoz {

class SpreadsheetStore;

class RecordEditorView : public RecordFormView {
    Q_OBJECT
public:
    RecordEditorView(SpreadsheetStore& store, const RecordEditorMode& mode, std::function<void()> dismiss,
        QWidget* parent = nullptr);

    const RecordEditorMode& mode() const { return m_mode; }

protected:
    bool write(const RecordFormValues& values) override;

private:
    SpreadsheetStore& m_store;
    RecordEditorMode m_mode;
};

} // namespace zavovoz
