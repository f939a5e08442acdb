#pragma once
// The banner under the workspace's top bar while a file's tables are read into the open
// project: the import progress content (title, message, bar and records read) beside a
// "Cancel" button that stops the import, enabled while the progress can be cancelled, on the
// kit's panel inset 16 at the sides and 12 above and below. Hidden while no such import runs.
// Owned by its Qt parent; the store outlives it; main thread.

#include <QWidget>

namespace zavovoz {

class ImportProgressContent;
class SheetButton;
class SpreadsheetStore;

class TableImportProgressBanner : public QWidget {
    Q_OBJECT
public:
    explicit TableImportProgressBanner(SpreadsheetStore& store, QWidget* parent = nullptr);

    // Null while hidden.
    ImportProgressContent* content() const { return m_content; }
    SheetButton* cancelButton() const { return m_cancel; }

private:
    void refresh();

    SpreadsheetStore& m_store;
    QWidget* m_panel = nullptr;
    ImportProgressContent* m_content = nullptr;
    SheetButton* m_cancel = nullptr;
};

} // namespace zavovoz
