#pragma once
// The content of the tables workspace under the view bar: the active view of the store's
// active table, shown as the board its view type asks for. The board carries the identity
// "<table id>-<view id>" of the selection it was made for; a new identity discards the board
// with all its state and builds a fresh one, an equal one keeps it.
// Owned by the detail column; the store must have an open project and outlive the router;
// main thread only.

#include "Model/SheetViewType.h"
#include "Workspace/Gallery/GalleryGridColumns.h"
#include "Workspace/Kanban/KanbanRecordSheet.h"
#include "Workspace/RecordEditor/RecordEditorMode.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>

namespace zavovoz {

class SpreadsheetStore;

class ZavovozViewRouter : public QWidget {
    Q_OBJECT
public:
    using OpenRecordEditor = std::function<void(const RecordEditorMode&)>;
    using OpenKanbanRecordSheet = std::function<void(const KanbanRecordSheet&)>;

    ZavovozViewRouter(SpreadsheetStore& store, const QUuid& tableID, const QUuid& viewID,
        OpenRecordEditor openRecordEditor, QWidget* parent = nullptr);

    // Where the kanban board's cards and add buttons open the record sheet; read when they do.
    void setOpenKanbanRecordSheet(OpenKanbanRecordSheet open) { m_openKanbanRecordSheet = std::move(open); }

    // The coordinator's selection changed.
    void setSelection(const QUuid& tableID, const QUuid& viewID);

    // The upper-case ids joined by a hyphen.
    static QString identity(const QUuid& tableID, const QUuid& viewID);
    // The gallery's cards: 260 to 340 points wide, 12 apart.
    static constexpr GalleryGridColumns galleryColumns { 260, 340, 12 };
    const QString& contentIdentity() const { return m_identity; }
    // The board the store's active view asks for, and the widget that shows it.
    SheetViewType boardType() const { return m_boardType; }
    QWidget* content() const { return m_content; }

private:
    // Reads the store's active view; builds a new board when the identity or board type changed.
    void refresh();
    QWidget* makeBoard(SheetViewType type);

    SpreadsheetStore& m_store;
    QUuid m_tableID;
    QUuid m_viewID;
    OpenRecordEditor m_openRecordEditor;
    OpenKanbanRecordSheet m_openKanbanRecordSheet;
    QString m_identity;
    SheetViewType m_boardType = SheetViewType::grid;
    QPointer<QWidget> m_content;
};

} // namespace zavovoz
