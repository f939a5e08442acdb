#pragma once
// The screen of a gallery view: the toolbar, a divider, and the active view's cards in
// adaptive columns, or "No records" when it shows none. A click on a card opens its record
// in the record editor; Add record opens the editor for a new one. Follows the store on the
// next turn after a change. Owned by the view router; the store outlives it; main thread.

#include "Workspace/Gallery/GalleryGridColumns.h"
#include "Workspace/RecordEditor/RecordEditorMode.h"

#include <QWidget>
#include <functional>

namespace zavovoz {

class GalleryCardGrid;
class GalleryToolbar;
class SpreadsheetStore;

class GalleryView : public QWidget {
    Q_OBJECT
public:
    using OpenRecordEditor = std::function<void(const RecordEditorMode&)>;

    GalleryView(SpreadsheetStore& store, OpenRecordEditor openRecordEditor, GalleryGridColumns columns,
        QWidget* parent = nullptr);

    // Reads the store again now.
    void refresh();

    GalleryToolbar* toolbar() const { return m_toolbar; }
    GalleryCardGrid* cardGrid() const { return m_grid; }
    // The "No records" placeholder, shown instead of the grid while there are no cards.
    QWidget* placeholder() const { return m_placeholder; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();

    SpreadsheetStore& m_store;
    OpenRecordEditor m_openRecordEditor;
    GalleryToolbar* m_toolbar;
    GalleryCardGrid* m_grid;
    QWidget* m_placeholder;
    bool m_refreshScheduled = false;
};

} // namespace zavovoz
