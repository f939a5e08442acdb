#pragma once
// The grid of one project window: a scroll area that paints the active table of the window's
// store on its viewport, from a cached render snapshot, and changes the table only through the
// store's operations. No widget is ever as large as the content: the scroll bars span the
// snapshot's content size and every point is turned into content coordinates (origin at the
// top left of the whole content, y growing downward), so a table of a million rows scrolls.
// Rows come from the store's table data windows; nothing here reads files or SQL.
// Created in code by its host (SpreadsheetGridRepresentable); main thread only.
//
// The view dispatches Qt's events and keeps selection, menus, keys and refresh; its owned parts
// do the rest: editors, formula assistance, pointer drag, copied marker, popover, spinner.

#include "Grid/GridCellEditors.h"
#include "Grid/GridConfirmationPresenter.h"
#include "Grid/GridContextMenu.h"
#include "Grid/GridCopiedSelectionMarker.h"
#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridExternalStateSignature.h"
#include "Grid/GridFieldPopovers.h"
#include "Grid/GridFormulaAssist.h"
#include "Grid/GridHitRegions.h"
#include "Grid/GridHoverRegions.h"
#include "Grid/GridLayout.h"
#include "Grid/GridLoadingSpinner.h"
#include "Grid/GridPaging.h"
#include "Grid/GridPainter.h"
#include "Grid/GridPointerDrag.h"
#include "Grid/GridPopoverHost.h"
#include "Grid/GridRenderSnapshot.h"
#include "Grid/GridSnapshotCache.h"
#include "Grid/GridSymbolImageCache.h"
#include "Grid/GridTextCache.h"

#include <QAbstractScrollArea>
#include <QSet>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

class QKeyEvent;
class QMenu;
class QPainter;
class QPlainTextEdit;

namespace zavovoz {

class SpreadsheetStore;

class SpreadsheetGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class EditCommand { selectAll, copy, cut, paste, cancel, undo, redo };

    // Frameless, both scroll bars always shown; the host refreshes it right away.
    explicit SpreadsheetGridView(SpreadsheetStore& store, QWidget* parent = nullptr);
    // Resets the transient state (pending edits are committed) before it goes.
    ~SpreadsheetGridView() override;

    GridLayout& layout() { return m_layout; }

    // The owned parts.
    GridCellEditors& editors() { return m_editors; }
    GridFormulaAssist& formulaAssist() { return m_formulaAssist; }
    GridPointerDrag& pointerDrag() { return m_pointerDrag; }
    const GridCopiedSelectionMarker& copiedSelection() const { return m_copiedSelection; }
    GridPopoverHost& popovers() { return m_popovers; }
    GridLoadingSpinner& loadingSpinner() { return m_loadingSpinner; }
    GridSnapshotCache& snapshotCache() { return m_snapshotCache; } // with a divider drag's live widths
    // The shaped texts of earlier paints, reused while the same texts show.
    GridTextCache& textCache() { return m_textCache; }

    // --- content space ---
    QSizeF contentSize() const { return m_contentSize; }
    // The part of the content the viewport shows now: (scroll offsets, viewport size).
    QRectF visibleRect() const;
    // The visible rectangle within the bounds when both are usable; else the usable bounds.
    QRectF visibleArea() const;
    QPointF contentPoint(const QPointF& viewportPoint) const;
    QPointF viewportPoint(const QPointF& contentPoint) const;
    // Schedules a repaint of a content rectangle, or of everything.
    void updateContent();
    void updateContent(const QRectF& contentRect);
    bool isUpdatePending() const { return m_isUpdatePending; } // a repaint pending since the last paint
    void takeKeyboardFocus(); // when it lives in a window
    // A window between documents has no table to show; nothing is drawn or refreshed then.
    bool hasActiveTable() const;

    // --- for the host ---
    // Commits pending edits (never into another table); drops drags, hovers, the marker, the
    // popover and timers; keeps discontiguous selections, live widths, snapshot and signature.
    void resetTransientState();
    // Brings the content size, the drawing, the header editor and the spinner up to date.
    void refreshFromStore();
    // Scrolls to the first cell, row-major, whose text holds the active view's search text.
    // While the view's order of a large table is still being worked out, it scrolls once the
    // order's first rows arrive.
    void revealFirstSearchMatch();

    // --- render snapshot and paint state ---
    // The cached snapshot, rebuilt when one of its keys changed.
    const GridRenderSnapshot& renderSnapshot();
    // The display geometry of the snapshot, for the visible area now.
    GridDisplayGeometry displayGeometry(const GridRenderSnapshot& snapshot) const;
    // The signature of the last refresh; none until there is one.
    const std::optional<GridExternalStateSignature>& lastExternalStateSignature() const
    {
        return m_lastExternalStateSignature;
    }
    // The view's state as the paint passes read it.
    GridPainter::State paintState() const;
    // The cursor rectangles of the visible area now, in the order they apply.
    QList<GridCursorRect> cursorRects();
    const GridHover& hover() const { return m_hover; } // button cell, checkbox, add-column header
    // Rows or columns picked one by one with Ctrl; one set is empty while the other is not.
    struct DiscontiguousSelection {
        QSet<qint64> rows;
        QSet<qint64> columns;
    };
    const DiscontiguousSelection& discontiguousSelection() const { return m_discontiguous; }

    // --- selection and cells ---
    // Selects the cell, sets the range (corners as given) and shows the cell in the formula bar.
    void selectAndShow(const CellAddress& cell, const CellAddress& from, const CellAddress& to);
    // Opens the right editor, picker or action for the selected cell.
    void beginEditingSelectedCell(const std::optional<QString>& initialText);
    // What an actual cell's popover is anchored to (display cell 1, 1 when it is not shown).
    QRectF cellAnchorRect(qint64 row, qint64 column);
    // The rectangle of a range of display positions (corners in any order, each at least 1).
    QRectF rectForDisplayRange(const CellRange& displayRange, const GridRenderSnapshot& snapshot) const;
    // The new-column popover for a field inserted at `position`, below `anchor`.
    void presentColumnCreation(qint64 position, const QRectF& anchor);

    // --- context menus ---
    // The menu for a right-click at a content point (no entries where the spot has none). An
    // open cell editor commits first; a click on a row number or column header outside what
    // the menu would act on selects that row or column.
    GridMenu contextMenu(const QPointF& point);
    // Runs the entry's action with the arguments the entry carries.
    void performMenuItem(const GridMenuItem& item);
    // The menu as a QMenu (owned by `parent`) whose actions run performMenuItem.
    QMenu* renderMenu(const GridMenu& menu, QWidget* parent);
    // Who asks the delete confirmations; a QMessageBox alert unless replaced.
    void setConfirmationPresenter(std::shared_ptr<GridConfirmationPresenter> presenter);
    // The cell pickers and field set-ups the grid opens; none until installed.
    void setFieldPopovers(std::shared_ptr<GridFieldPopovers> popovers) { m_fieldPopovers = std::move(popovers); }
    const std::shared_ptr<GridFieldPopovers>& fieldPopovers() const { return m_fieldPopovers; }
    // Opens the set-up of the column's field as a field of `type` in the grid's popover, below
    // the column's header; nothing when that type has no set-up. Its Done or close refreshes.
    void showFieldSetup(qint64 column, SheetColumnType type);

    // --- edit commands ---
    // Runs an edit command as the Edit menu sends it; false when unhandled (cancel, no marker).
    bool performEditCommand(EditCommand command);
    // Whether the command's menu item is enabled now.
    bool validateEditCommand(EditCommand command) const;

signals:
    // A refresh, a scroll or a commit ran (for the host and tests that wait on the grid).
    void refreshed();
    // The in-cell or expanded editor's text or caret changed, after the grid refitted it.
    void editorTextOrCaretChanged(QPlainTextEdit* editor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override; // Tab moves the selection, not the focus

private:
    // --- content space, focus and refresh ---
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_contentSize); } // the whole content
    void setContentSize(const QSizeF& size);
    void updateScrollBarRanges();
    // Scrolls as little as needed to show the content rectangle.
    void scrollRectToVisible(const QRectF& contentRect);
    bool hasKeyboardFocus() const;
    // Focus, a cell edit or a drag: the selection is drawn in full only then.
    bool isGridActive() const;
    // Light or dark: pending edits commit, focus stays, all repaints.
    void appearanceChanged();
    GridExternalStateSignature externalStateSignature() const;
    // Asks the store for the display rows under the rectangle, one row of margin either side.
    void requestRows(const QRectF& contentRect, const GridRenderSnapshot& snapshot);
    // Loaded already, or still on its way (asking again would cancel the read under way).
    bool isRowRequestSatisfied(const GridRowRequest& request) const;
    // The viewport scrolled: the header editor follows, rows are asked for, the view repaints.
    void scrollPositionChanged();

    // --- drawing and hover ---
    // One paint of the dirty content rectangle, with the painter in content coordinates.
    void drawGrid(QPainter& painter, const QRectF& dirtyRect);
    // The copied marker's range while it belongs to the active view and shows.
    std::optional<CellRange> shownCopiedRange(const GridRenderSnapshot& snapshot) const;
    // The ants moved on: the marked range (actual positions) repaints where it shows.
    void markCopiedRange(const CellRange& range);
    // The pointer moved over the viewport with no button held, or left it.
    void hoverAt(const QPointF& point);
    void hoverLeft();
    // After a scroll or a resize: the cursor of what now lies under the pointer, where it last
    // moved with no button held.
    void showCursorAtPointer();
    void showCursor(Qt::CursorShape shape);

    // --- presses ---
    // One press at a content point; a click count of exactly 2 is a double-click.
    void pressAt(Qt::KeyboardModifiers modifiers, int clickCount, const QPointF& point);
    enum class Clicks { single, twice };
    void pressColumnHeader(
        Qt::KeyboardModifiers modifiers, Clicks clicks, const QPointF& point, const GridDisplayGeometry& geometry);
    void pressFillHandle(Clicks clicks, const GridDisplayGeometry& geometry, const GridCellFacts& facts);
    void pressRowNumber(Qt::KeyboardModifiers modifiers, const QPointF& point, const GridDisplayGeometry& geometry);
    void pressCell(Qt::KeyboardModifiers modifiers, Clicks clicks, const QPointF& point,
        const GridDisplayGeometry& geometry, const GridHitRegions& hits);
    void pressButton(qint64 row, qint64 column);
    void clearDiscontiguousSelection();
    // Ctrl-press on a header or row number: it joins or leaves its set (the other empties), and
    // the primary one is selected whole.
    void toggleDiscontiguousColumn(qint64 column, qint64 firstRow, qint64 lastRow, const GridDisplayGeometry& geometry);
    void toggleDiscontiguousRow(qint64 row, qint64 firstColumn, qint64 lastColumn, const GridDisplayGeometry& geometry);
    // Widens an actual column to its title and texts, at most to the widest fit; never narrows.
    void fitColumnWidth(qint64 column);

    // --- activation ---
    // A checkbox cell's value flips (an unreadable one becomes true), as a typed edit.
    void toggleBooleanCell(qint64 row, qint64 column);
    // Where the pickers open; the linked-record picker comes from the installed popovers.
    void openLinkedRecordPicker(qint64 row, qint64 column);
    void openFilePicker(qint64 row, qint64 column);
    void openSelectOptionPicker(qint64 row, qint64 column);
    // Only for a date record cell of a project that may be edited.
    void openDatePicker(qint64 row, qint64 column);
    // A cell's picker from the installed popovers, below the cell (actual position). The picker
    // acts on the record the row shows: its cell of the table is found here, once, for every
    // picker. `end`: whether the picker's callback closes the popover or only redraws the grid
    // (the file picker tells of each change).
    enum class PickerEnd { closesPopover, keepsPopover };
    void presentCellPicker(GridFieldPopovers::CellPicker kind, qint64 row, qint64 column, PickerEnd end);
    // The new-column popover's create: the field is inserted and the popover closes, unless
    // the edit gate refuses (the popover then stays).
    void createColumnFromPopover(const QString& name, SheetColumnType type, qint64 position);

    // --- menus ---
    // The actual rows a row-number menu acts on, and the actual columns of a header menu.
    QList<qint64> contextMenuRows(qint64 row, const GridDisplayGeometry& geometry);
    QList<qint64> contextMenuColumns(qint64 column, const GridDisplayGeometry& geometry);
    enum class SortOrder { ascending, descending };
    void sortFromMenu(const GridMenuItem& item, SortOrder order);
    void setColumnTypeFromMenu(const GridMenuItem& item);
    void runCheckURLFromMenu();
    void submitAllButtonsFromMenu(const GridMenuItem& item);
    void deleteRowsFromMenu(const GridMenuItem& item);
    void deleteColumnsFromMenu(const GridMenuItem& item);
    void insertColumnFromMenu(const GridMenuItem& item);
    GridMenu rowNumberMenu(const QPointF& point, const GridDisplayGeometry& geometry);
    GridMenu columnHeaderMenu(const QPointF& point, const GridDisplayGeometry& geometry);
    GridMenu singleColumnMenu(qint64 column);
    // The "Configure ..." entry of the column's stored type when it has a set-up; none otherwise.
    std::optional<GridMenuItem> configureEntry(qint64 column);
    // After the current event: the set-up of the column as a field of `type` (menus close first).
    void scheduleFieldSetup(qint64 column, SheetColumnType type);
    // Closes the popover, brings the grid up to date and takes back the keyboard focus the
    // popover held: the end of every picker and set-up.
    void closePopoverAndRefresh();
    GridMenu dataAreaMenu();
    // Where the column-creation popover of an insert entry opens: the column's header cell.
    QRectF columnHeaderAnchorRect(qint64 column);

    // --- keys and the clipboard ---
    // The key map; false when the key goes on to the parent widget.
    bool handleKeyPress(QKeyEvent* event);
    bool handleShortcutOverride(QKeyEvent* event) const;
    // Commits the editor, clears the discontiguous selections: what every move does first.
    void prepareSelectionMove();
    void showSelectedCell(qint64 displayRow, qint64 displayColumn, const GridDisplayGeometry& geometry);
    // The selected cell moves by display rows and columns, never below 1 but past the last.
    void moveSelection(qint64 rowDelta, qint64 columnDelta);
    // The range runs from the selected cell down to the last displayed row of its column.
    void extendSelectionToLastRow();
    void selectAllCells();
    // The selection onto the clipboard with the copied marker; false when the clipboard refused.
    bool copySelection();
    // A copy, then the clear of what reached the clipboard (nothing when the copy failed).
    void cutSelection();
    void pasteFromClipboard();

    SpreadsheetStore& m_store;
    GridLayout m_layout;
    GridSnapshotCache m_snapshotCache;
    GridSymbolImageCache m_symbolImageCache;
    GridTextCache m_textCache;
    GridCellEditors m_editors;
    GridFormulaAssist m_formulaAssist;
    GridPointerDrag m_pointerDrag;
    GridCopiedSelectionMarker m_copiedSelection;
    GridPopoverHost m_popovers;
    GridLoadingSpinner m_loadingSpinner;
    std::shared_ptr<GridConfirmationPresenter> m_confirmationPresenter;
    std::shared_ptr<GridFieldPopovers> m_fieldPopovers;
    std::optional<GridExternalStateSignature> m_lastExternalStateSignature;
    DiscontiguousSelection m_discontiguous;
    GridHover m_hover;
    // Where the pointer last moved over the viewport with no button held (viewport
    // coordinates); none once it left or while a drag owns the cursor.
    std::optional<QPointF> m_pointer;
    QSizeF m_contentSize;
    bool m_isUpdatePending = false;
    // The last rows asked for: table, view, configuration and row windows arrived by then.
    struct RowRequestRecord {
        GridRowRequest request;
        QUuid sheetID;
        QUuid viewID;
        qint64 viewConfigRevision = 0;
        quint64 windowArrivals = 0;
    };
    std::optional<RowRequestRecord> m_lastRowRequest;
    quint64 m_windowArrivals = 0;
    // A search reveal waits for the view's order: the table and view it was asked for.
    struct PendingReveal {
        QUuid sheetID;
        QUuid viewID;
    };
    std::optional<PendingReveal> m_pendingReveal;
};

} // namespace zavovoz
