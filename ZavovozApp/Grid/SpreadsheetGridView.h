#pragma once
// The grid of one project window: a scroll area that paints the active table of the window's
// store on its viewport, from a cached render snapshot, and changes the table only through the
// store's operations. No widget is ever as large as the content: the scroll bars span the
// snapshot's content size and every point is turned into content coordinates (origin at the
// top left of the whole content, y growing downward), so a table of a million rows scrolls.
// Rows come from the store's table data windows; nothing here reads files or SQL.
// Created in code by its host (SpreadsheetGridRepresentable); main thread only.
//
// Several source files implement this one class; each owner keeps its declarations in the
// block marked for it below.

#include "Grid/CellEditorField.h"
#include "Grid/FormulaSuggestionListView.h"
#include "Grid/FormulaSuggestions.h"
#include "Grid/GridConfirmationPresenter.h"
#include "Grid/GridContextMenu.h"
#include "Grid/GridCopiedSelectionMarker.h"
#include "Grid/GridDisplayGeometry.h"
#include "Grid/GridExternalStateSignature.h"
#include "Grid/GridFormulaReferences.h"
#include "Grid/GridHitRegions.h"
#include "Grid/GridHoverRegions.h"
#include "Grid/GridLayout.h"
#include "Grid/GridPaging.h"
#include "Grid/GridPainter.h"
#include "Grid/GridPopoverHost.h"
#include "Grid/GridRenderSnapshot.h"
#include "Grid/GridSnapshotCache.h"
#include "Grid/GridSymbolImageCache.h"
#include "Model/CellAddress.h"
#include "Model/CellRange.h"
#include "Persistence/Repository/TableCellKey.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <memory>
#include <optional>
#include <variant>

class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPainter;
class QPlainTextEdit;
class QTimer;

namespace zavovoz {

class SpreadsheetStore;

class SpreadsheetGridView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // --- nested value types ---

    // The pointer drag from press to release (transitions: SpreadsheetGridViewPointer.cpp).
    struct DragState {
        struct Selecting {
            CellAddress anchor; // actual
            friend bool operator==(const Selecting&, const Selecting&) = default;
        };
        struct SelectingFormula {
            CellAddress anchor; // actual
            friend bool operator==(const SelectingFormula&, const SelectingFormula&) = default;
        };
        struct Filling {
            CellRange source; // actual, normalised
            qint64 endRow = 1; // actual
            qint64 endDisplayRow = 1;
            friend bool operator==(const Filling&, const Filling&) = default;
        };
        struct MovingRow {
            qint64 source = 1; // actual rows
            qint64 target = 1;
            friend bool operator==(const MovingRow&, const MovingRow&) = default;
        };
        struct MovingColumn {
            qint64 source = 1; // display columns
            qint64 target = 1;
            double currentX = 0;
            bool isPreviewVisible = false;
            friend bool operator==(const MovingColumn&, const MovingColumn&) = default;
        };
        struct ResizingColumn {
            qint64 column = 1; // actual
            double startX = 0;
            double startWidth = 0;
            friend bool operator==(const ResizingColumn&, const ResizingColumn&) = default;
        };
        using Case = std::variant<Selecting, SelectingFormula, Filling, MovingRow, MovingColumn, ResizingColumn>;

        Case value;

        template <class T> const T* as() const { return std::get_if<T>(&value); }
        template <class T> T* as() { return std::get_if<T>(&value); }
        friend bool operator==(const DragState&, const DragState&) = default;
    };

    // A function offered while a formula is typed.
    struct FormulaFunction {
        QString name;
        QString argHint;
        QString description;
    };

    // The table (and project) an editor was opened on. A commit lands there or nowhere: text
    // typed into one table is never written into another that became active meanwhile.
    struct EditedTable {
        QUuid sheetID;
        std::optional<QUuid> projectID;
        friend bool operator==(const EditedTable&, const EditedTable&) = default;
    };

    // "SUM", "AVERAGE", "MIN", "MAX", "COUNT".
    static const QStringList& rangeFormulaFunctions();
    // "IF" ... "CHECKURL", in their fixed order.
    static const QList<FormulaFunction>& generalFormulaFunctions();

    // Layer-free, frameless, both scroll bars always shown; the host refreshes it right away.
    explicit SpreadsheetGridView(SpreadsheetStore& store, QWidget* parent = nullptr);
    // Resets the transient state (pending edits are committed) before it goes.
    ~SpreadsheetGridView() override;

    SpreadsheetStore& store() const { return m_store; }
    GridLayout& layout() { return m_layout; }
    const GridLayout& layout() const { return m_layout; }

    // --- content space (SpreadsheetGridView.cpp) ---
    // The whole content, (0, 0, content size): what the view's bounds are in the original.
    QRectF bounds() const;
    QSizeF contentSize() const { return m_contentSize; }
    // Sets the content size the scroll bars span.
    void setContentSize(const QSizeF& size);
    // The part of the content the viewport shows now: (scroll offsets, viewport size).
    QRectF visibleRect() const;
    // The visible rectangle within the bounds when both are usable; else the bounds when
    // usable; else the zero rectangle.
    QRectF visibleArea() const;
    QPointF contentPoint(const QPointF& viewportPoint) const;
    QPointF viewportPoint(const QPointF& contentPoint) const;
    // Marks a content rectangle (or everything) for repainting.
    void markForDisplay();
    void markForDisplay(const QRectF& contentRect);
    // Whether a repaint is pending since the last paint.
    bool needsDisplay() const { return m_needsDisplay; }
    // Scrolls as little as needed to show the content rectangle.
    void scrollRectToVisible(const QRectF& contentRect);
    // The grid has keyboard focus (the first responder of the original).
    bool isFirstResponder() const;
    // Takes keyboard focus when it lives in a window.
    void makeFirstResponder();
    // Focus, a cell edit or a drag: the selection is drawn in full only then.
    bool isGridActive() const;
    // Not null, not empty, not infinite, every edge and size finite.
    static bool isUsableRect(const QRectF& rect);

    // --- lifecycle (SpreadsheetGridViewLifecycle.cpp) ---
    // Commits pending edits (never into another table) and drops drags, hovers, markers,
    // timers, popovers and the spinner; keeps the discontiguous selections, live widths, the
    // snapshot, the last signature and the spinner phase.
    void resetTransientState();
    // The in-cell editor's text (closing parentheses of a known function's formula) into its
    // cell; the editor then ends. Nothing without an editor.
    void commitCellEdit(bool restoreFocus);
    // Renames the column being renamed to `text`, else to the editor's text; then ends.
    void commitHeaderEdit(const std::optional<QString>& text, bool restoreFocus);
    // Starts the spinner's timer when active and none runs; stops it and zeroes the phase
    // otherwise.
    void updateLoadingSpinner(bool isActive);
    void advanceLoadingSpinner();
    double loadingSpinnerPhase() const { return m_loadingSpinnerPhase; }
    bool isLoadingSpinnerRunning() const;

    // Editors: the in-cell editor over an actual cell, the column-name editor over an actual
    // column. Both record the table (and project) they were opened on, and the cell's record
    // and field. The grid owns the editor widget once handed in.
    void setCellEditor(CellEditorField* editor, const CellAddress& address);
    void setHeaderEditor(CellEditorField* editor, qint64 column);
    CellEditorField* editor() const { return m_editor; }
    const std::optional<CellAddress>& editingAddress() const { return m_editingAddress; }
    CellEditorField* headerEditor() const { return m_headerEditor; }
    const std::optional<qint64>& editingHeaderColumn() const { return m_editingHeaderColumn; }
    // The active table and project of the store now.
    EditedTable activeEditedTable() const;
    // Writes text into the cell of the table it was typed in; false (nothing written) when
    // that table or project is no longer the active one, or the record is gone.
    bool commitTextToEditedCell(const QString& text, const CellAddress& address, const EditedTable& table,
        const std::optional<TableCellKey>& cellKey);
    // Removes the editors and clears what they edited; with `restoreFocus` the grid takes focus.
    void endCellEditing(bool restoreFocus);
    void endHeaderEditing(bool restoreFocus);
    // Upper-cased, starts with "=" and holds a known function name (the catalogue's, or
    // AI.PROMPT with or without its dot) followed by "(".
    static bool isFormulaWithKnownFunction(const QString& text);
    // "(" that no later ")" closes, outside straight and curly double quotes; a backslash
    // escapes the next character; never negative.
    static int unclosedParenthesisCount(const QString& text);

    // The popover shown from the grid (at most one) and its click-through watch.
    GridPopoverHost& popovers() { return m_popovers; }
    const GridPopoverHost& popovers() const { return m_popovers; }

    const std::optional<DragState>& dragState() const { return m_dragState; }
    void setDragState(const std::optional<DragState>& state) { m_dragState = state; }
    const QSet<qint64>& discontiguousRowSelection() const { return m_discontiguousRowSelection; }
    const QSet<qint64>& discontiguousColumnSelection() const { return m_discontiguousColumnSelection; }
    const std::optional<CellAddress>& formulaReferenceAnchor() const { return m_formulaReferenceAnchor; }
    const std::optional<CellRange>& formulaReferenceRange() const { return m_formulaReferenceRange; }
    // The marker around the last copied range.
    const GridCopiedSelectionMarker& copiedSelection() const { return m_copiedSelection; }
    const std::optional<CellAddress>& hoveredButtonCell() const { return m_hoveredButtonCell; }
    const std::optional<CellAddress>& hoveredBooleanCell() const { return m_hoveredBooleanCell; }
    bool isAddColumnHovered() const { return m_isAddColumnHovered; }
    const QHash<qint64, double>& liveColumnWidthOverrides() const { return m_snapshotCache.liveColumnWidthOverrides(); }
    qint64 liveColumnWidthRevision() const { return m_snapshotCache.liveColumnWidthRevision(); }
    // The snapshot with the live widths of a divider drag.
    GridSnapshotCache& snapshotCache() { return m_snapshotCache; }
    // The symbol images of cell and header drawing, never cleared.
    GridSymbolImageCache& symbolImageCache() { return m_symbolImageCache; }

    // --- render snapshot, refresh and paging (SpreadsheetGridViewRefresh.cpp) ---
    // The cached snapshot, rebuilt when one of its keys changed.
    const GridRenderSnapshot& renderSnapshot();
    GridExternalStateSignature externalStateSignature() const;
    // The display geometry of the snapshot, for the visible area now.
    GridDisplayGeometry displayGeometry(const GridRenderSnapshot& snapshot) const;
    // The stored snapshot and the signature of the last refresh; none until there is one.
    const std::optional<GridRenderSnapshot>& cachedRenderSnapshot() const { return m_snapshotCache.cached(); }
    const std::optional<GridExternalStateSignature>& lastExternalStateSignature() const
    {
        return m_lastExternalStateSignature;
    }
    // Where the column-name editor of an actual column goes over the pinned header band; none
    // when the column is not shown.
    std::optional<QRectF> headerEditorFrame(qint64 column, const GridRenderSnapshot& snapshot) const;
    // Brings the content size, the drawing, the header editor and the spinner up to date.
    void refreshFromStore();
    // Asks the store to page in the display rows under the content rectangle, one row of
    // margin above and below.
    void requestRows(const QRectF& contentRect, const GridRenderSnapshot& snapshot);
    // The viewport scrolled: the header editor follows, rows are asked for, the view repaints.
    void scrollBoundsDidChange();
    // Scrolls to the first cell, row-major, whose text holds the active view's search text.
    void revealFirstSearchMatch();

    // ===== drawing (SpreadsheetGridViewDrawing.cpp) =====
    // One paint of the dirty content rectangle, with the painter in content coordinates.
    void drawGrid(QPainter& painter, const QRectF& dirtyRect);
    // The view's state as the paint passes read it.
    GridPainter::State paintState() const;
    // The copied-selection marker's range while it belongs to the active table and view and
    // is shown in it; none otherwise.
    std::optional<CellRange> shownCopiedRange(const GridRenderSnapshot& snapshot) const;
    // The shaped texts of earlier paints, reused while the same texts show.
    GridTextCache& textCache() { return m_gridTextCache; }

private:
    GridTextCache m_gridTextCache;

public:
    // ===== end drawing =====

    // ===== hover and cursors (SpreadsheetGridViewHover.cpp) =====
    // The pointer moved over the viewport (no button held), at a content point.
    void handleMouseMoved(const QPointF& point, Qt::KeyboardModifiers modifiers);
    // The pointer left the viewport: hover fields clear.
    void handleMouseExited();
    // The cursor rectangles of the visible area now, in the order they apply.
    QList<GridCursorRect> cursorRects();
    // ===== end hover and cursors =====

    // ===== pointer interaction (SpreadsheetGridViewPointer.cpp) =====
    // One press at a content point; a click count of exactly 2 is a double-click.
    void handleMouseDown(Qt::KeyboardModifiers modifiers, int clickCount, const QPointF& point);
    // A move with the button held, at a content point.
    void handleMouseDragged(const QPointF& point, Qt::KeyboardModifiers modifiers);
    // The release: the drag state commits, then endPointerDrag().
    void handleMouseUp();
    // No drag, no activation timer, no drop glide; then refreshFromStore().
    void endPointerDrag();
    void clearDiscontiguousSelection();
    // A Ctrl press on a column header or row number: the column (row) joins or leaves its set
    // (the other set empties), and the one that stays primary is selected whole.
    void toggleDiscontiguousColumn(qint64 column, qint64 firstRow, qint64 lastRow, const GridDisplayGeometry& geometry);
    void toggleDiscontiguousRow(qint64 row, qint64 firstColumn, qint64 lastColumn, const GridDisplayGeometry& geometry);
    // A press while a formula being typed takes a reference: the pressed cell (with Shift the
    // range from the last anchor) is written into the formula; the selection stays.
    void pickFormulaReference(
        Qt::KeyboardModifiers modifiers, const QPointF& point, const GridDisplayGeometry& geometry);
    // The reference range from the anchor to the cell, written over the reference at the caret.
    void updateFormulaReference(const CellAddress& anchor, const CellAddress& cell);
    // Where a picked reference goes in the editor's text; none when the text is no such formula.
    static std::optional<GridTextSpan> formulaReferenceInsertionRange(const QString& text, qsizetype caret);
    // Reads the reference at the caret into formulaReferenceRange and marks it in the editor.
    void refreshReferenceHighlight(const QString& text, qsizetype caret);
    // ===== end pointer interaction =====

    // ===== row and column moves, resizing (SpreadsheetGridViewMoves.cpp) =====
    // Stops the drop-line glide: timer gone, both drop x values none.
    void stopColumnDropAnimation();
    // The (display, actual) column whose right edge lies within 5 points of a header point.
    std::optional<std::pair<qint64, qint64>> columnResizeTarget(
        const QPointF& point, const GridDisplayGeometry& geometry) const;
    // Widens an actual column to its title and texts, at most to the widest fit; never narrows it.
    void fitColumnWidth(qint64 column);
    // The column move's preview shows after columnDragPreviewDelay unless the drag ended.
    void scheduleColumnDragActivation(qint64 sourceColumn);
    void activateColumnDragPreview(qint64 sourceColumn);
    // The drop line's target: the left edge of the display column; it glides there.
    void updateColumnDropTarget(qint64 displayColumn, const SpreadsheetSheet& layoutSheet, bool immediately);
    void stepColumnDropAnimation();
    std::optional<double> animatedColumnDropX() const { return m_animatedColumnDropX; }
    std::optional<double> targetColumnDropX() const { return m_targetColumnDropX; }
    // A resize drag shows the width (within the metrics' limits) at once; the view stores it
    // at the release.
    void setLiveColumnWidth(double width, qint64 column);
    void commitLiveColumnWidth(qint64 column);
    // ===== end moves =====

    // ===== cell activation and editor launch (SpreadsheetGridViewActivation.cpp) =====
    // Opens the right editor, picker or action for the selected cell.
    void beginEditingSelectedCell(const std::optional<QString>& initialText);
    // The column-name editor over an actual column's header title.
    void beginHeaderEditing(qint64 column, const GridRenderSnapshot& snapshot);
    // A checkbox cell's value flips (an unreadable one becomes true), as a typed edit.
    void toggleBooleanCell(qint64 row, qint64 column);
    // The in-cell editor's frame in content space: the cell inset by 1, taller (2 to 6 rows)
    // when the text holds a line break or a line too wide for it.
    QRectF cellEditorFrame(
        qint64 displayRow, qint64 displayColumn, const QString& text, const SpreadsheetSheet& layoutSheet);
    // Where the expanded editor, the pickers and the new-column popover open.
    void openExpandedEditor(qint64 row, qint64 column, const std::optional<QString>& text, qsizetype selectionLocation,
        qsizetype selectionLength, bool caretAtEnd);
    void openLinkedRecordPicker(qint64 row, qint64 column);
    void openFilePicker(qint64 row, qint64 column);
    void openSelectOptionPicker(qint64 row, qint64 column);
    void openDatePicker(qint64 row, qint64 column);
    void presentColumnCreation(qint64 position, const QRectF& anchor);
    // ===== end activation =====

    // ===== context menus (SpreadsheetGridViewMenus.cpp) =====
    // The menu for a right-click at a content point. An open cell editor commits first; a
    // click on a row number or a column header outside the rows or columns it would act on
    // selects that row or column. No entries where the spot has no menu.
    GridMenu contextMenu(const QPointF& point);
    // The actual rows a row-number menu acts on, and the actual columns of a header menu.
    QList<qint64> contextMenuRows(qint64 row, const GridDisplayGeometry& geometry);
    QList<qint64> contextMenuColumns(qint64 column, const GridDisplayGeometry& geometry);
    // Runs the entry's action with the arguments the entry carries.
    void performMenuItem(const GridMenuItem& item);
    // The menu as a QMenu (owned by `parent`) whose actions run performMenuItem.
    QMenu* renderMenu(const GridMenu& menu, QWidget* parent);
    // Where the column-creation popover of an insert entry opens: the column's header cell.
    QRectF columnHeaderAnchorRect(qint64 column);
    // Who asks the delete confirmations; a QMessageBox alert unless replaced.
    void setConfirmationPresenter(std::shared_ptr<GridConfirmationPresenter> presenter);
    // ===== end context menus =====

    // ===== keyboard, clipboard and edit commands (SpreadsheetGridViewKeyboard.cpp) =====
    enum class EditCommand { selectAll, copy, cut, paste, cancel, undo, redo };
    // The key map; false when the key goes on to the parent widget.
    bool handleKeyDown(QKeyEvent* event);
    // Runs an edit command as the window's Edit menu sends it; false when it went unhandled
    // (cancel without a copied marker).
    bool performEditCommand(EditCommand command);
    // Whether the command's menu item is enabled now.
    bool validateEditCommand(EditCommand command) const;
    // The selected cell moves by display rows and columns, never below 1 but past the last.
    void moveSelection(qint64 rowDelta, qint64 columnDelta);
    // The range runs from the selected cell down to the last displayed row of its column.
    void extendSelectionToLastRow();
    void selectAllCells();
    // The selection onto the clipboard with the copied marker; false, with no marker and no
    // status, when the clipboard refused it.
    bool copySelection();
    // A copy, then the clear of what reached the clipboard; nothing is cleared when the copy
    // failed.
    void cutSelection();
    void pasteFromPasteboard();
    // ===== end keyboard =====

    // ===== formula suggestions (SpreadsheetGridViewFormulaSuggestions.cpp) =====
    // The functions offered for the text and caret (UTF-16) of the in-cell editor.
    static QList<FormulaSuggestion> formulaSuggestions(const QString& text, qsizetype caret);
    // Shows, refreshes or removes the list for the editor's text and caret.
    void updateFormulaSuggestions(const QString& text, qsizetype caret);
    // Tab or Return: takes the highlighted entry; false (the key goes on) when none is offered.
    bool acceptSelectedFormulaSuggestion();
    // Down (+1) or Up (-1): moves the highlight, wrapping; false when none is offered.
    bool moveFormulaSuggestionSelection(int delta);
    // Puts the entry into the formula in place of the name being typed.
    void acceptFormulaSuggestion(const FormulaSuggestion& suggestion);
    FormulaSuggestionListView* suggestionView() const;
    int selectedFormulaSuggestionIndex() const { return m_selectedFormulaSuggestionIndex; }
    // The location of the editor's selection, as the suggestions and references count it.
    static qsizetype editorCaret(const CellEditorField& editor);

private:
    // Follows the in-cell editor's text and caret, and answers its suggestion keys.
    void attachFormulaSuggestions(CellEditorField* editor);
    bool m_isAcceptingFormulaSuggestion = false;

public:
    // ===== end formula suggestions =====

    // ===== grid editing and popovers (SpreadsheetGridViewEditing.cpp, SpreadsheetGridViewPopovers.cpp) =====
    // An editable project, and not a data cell of a number, boolean, select, linked-record,
    // lookup, button, created-at or updated-at field.
    bool canUseExpandedEditor(qint64 row, qint64 column);
    // Shift-Return in the in-cell editor: ends it without writing and opens the expanded editor
    // on its cell with the text and selection given; false, and nothing changes, when that cell
    // may not use the expanded editor.
    bool openExpandedEditorFromEditor(const QString& text, CellEditorField::TextRange selection);
    // The expanded editor's text, its open parentheses closed as on any commit, into the cell
    // and table it was opened on; nowhere when that table is no longer the active one, and not
    // at all when it is still the cell's text from when the editor opened.
    void commitExpandedEditorText(const QString& text, const CellAddress& address, const EditedTable& table,
        const std::optional<TableCellKey>& cellKey, const QString& openedRawText);
    // The rectangle an actual cell's popover is anchored to (display row and column 1 when the
    // cell is not shown), in content coordinates.
    QRectF cellAnchorRect(qint64 row, qint64 column);
    // The new-column popover's create: when the edit gate allows it the field is inserted at
    // `position` and the popover closes; otherwise the popover stays open.
    void createColumnFromPopover(const QString& name, SheetColumnType type, qint64 position);
    // The rectangle of a range of display positions (corners in any order, each at least 1).
    QRectF rectForDisplayRange(const CellRange& displayRange, const GridRenderSnapshot& snapshot) const;
    // ===== end editing and popovers =====

signals:
    // A refresh, a scroll or a commit ran (for the host and tests that wait on the grid).
    void refreshed();
    // The text or the caret of the in-cell editor or the expanded editor changed, after the
    // grid refitted the editor: formula assistance follows each change from here.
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
    // Context menus and keys (SpreadsheetGridViewMenus.cpp, SpreadsheetGridViewKeyboard.cpp).
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab moves the selection instead of the focus.
    bool focusNextPrevChild(bool next) override;

private:
    // Called by changeEvent on a palette change (light or dark): pending edits commit, focus
    // stays on the grid, everything repaints.
    void appearanceDidChange();
    // Called before the grid leaves its window (a new parent or none).
    void willMoveOutOfWindow();
    void updateScrollBarRanges();
    // A window between documents has no table to show; nothing is drawn or refreshed then.
    bool hasActiveTable() const;
    // Puts the column-name editor over its header cell, which is pinned to the top.
    void placeHeaderEditor();
    // Whether the store's loaded rows already hold the request, or it is the one still on its
    // way: asking again would cancel the read under way.
    bool isRowRequestSatisfied(const GridRowRequest& request) const;
    void stopTimer(QPointer<QTimer>& timer);

    // ===== pointer, moves and activation helpers =====
    void pressColumnHeader(
        Qt::KeyboardModifiers modifiers, bool doubleClick, const QPointF& point, const GridDisplayGeometry& geometry);
    void pressFillHandle(bool doubleClick, const GridDisplayGeometry& geometry, const GridCellFacts& facts);
    void pressRowNumber(Qt::KeyboardModifiers modifiers, const QPointF& point, const GridDisplayGeometry& geometry);
    void pressCell(Qt::KeyboardModifiers modifiers, bool doubleClick, const QPointF& point,
        const GridDisplayGeometry& geometry, const GridHitRegions& hits);
    void pressButton(qint64 row, qint64 column);
    // The actual cell under a point: row by the layout sheet, column by the column starts.
    CellAddress cellUnder(const QPointF& point, const GridDisplayGeometry& geometry) const;
    // Selects the cell, sets the range (corners as given) and shows the cell in the formula bar.
    void selectAndShow(const CellAddress& cell, const CellAddress& from, const CellAddress& to);
    static GridFormulaReferences::FunctionNames formulaFunctionNames();
    void dragFillHandle(DragState::Filling filling, const QPointF& point, const GridDisplayGeometry& geometry);
    // The first and last display rows of a fill's source.
    std::pair<qint64, qint64> fillSourceDisplayRows(const CellRange& source, const GridDisplayGeometry& geometry);
    void dragMovingRow(const DragState::MovingRow& moving, const QPointF& point, const GridDisplayGeometry& geometry);
    void dragMovingColumn(
        const DragState::MovingColumn& moving, const QPointF& point, const GridDisplayGeometry& geometry);
    void dragResizingColumn(const DragState::ResizingColumn& resizing, const QPointF& point);
    // Dragging past the viewport's edge scrolls by the distance beyond it.
    void autoscroll(const QPointF& point);
    void openCellEditor(const CellAddress& cell, const std::optional<QString>& initialText, bool number);
    void editorTextDidChange(const QString& text);
    void commitEditorText();
    void cancelEditing();
    void rejectEditorInput();
    void headerEditorTextDidChange();
    void commitHeaderEditorText(const QString& text);
    void cancelHeaderEditing();
    // The focus is on the grid itself: its own press decides what becomes of a running edit.
    bool ownsFocus() const;
    QRectF viewportRect(const QRectF& contentRect) const;
    // The display cell the in-cell editor was opened over.
    std::optional<CellAddress> m_editorDisplayPosition;
    // ===== end of the pointer, moves and activation helpers =====

    SpreadsheetStore& m_store;
    GridLayout m_layout;
    QPointer<CellEditorField> m_editor;
    std::optional<CellAddress> m_editingAddress;
    std::optional<EditedTable> m_editingTable;
    std::optional<TableCellKey> m_editingCellKey;
    QPointer<CellEditorField> m_headerEditor;
    std::optional<qint64> m_editingHeaderColumn;
    std::optional<EditedTable> m_editingHeaderTable;
    QPointer<QWidget> m_suggestionView; // the formula suggestion list
    int m_selectedFormulaSuggestionIndex = 0;
    std::optional<DragState> m_dragState;
    QSet<qint64> m_discontiguousRowSelection;
    QSet<qint64> m_discontiguousColumnSelection;
    std::optional<CellAddress> m_formulaReferenceAnchor;
    std::optional<CellRange> m_formulaReferenceRange;
    GridCopiedSelectionMarker m_copiedSelection;
    GridPopoverHost m_popovers;
    std::optional<double> m_animatedColumnDropX;
    std::optional<double> m_targetColumnDropX;
    QPointer<QTimer> m_columnDropAnimationTimer;
    QPointer<QTimer> m_columnDragActivationTimer;
    QPointer<QTimer> m_loadingSpinnerTask;
    double m_loadingSpinnerPhase = 0;
    GridSnapshotCache m_snapshotCache;
    std::optional<GridExternalStateSignature> m_lastExternalStateSignature;
    GridSymbolImageCache m_symbolImageCache;
    std::optional<CellAddress> m_hoveredButtonCell;
    std::optional<CellAddress> m_hoveredBooleanCell;
    bool m_isAddColumnHovered = false;

    // Context menus and the keyboard.
    std::shared_ptr<GridConfirmationPresenter> m_confirmationPresenter;
    void sortFromMenu(const GridMenuItem& item, bool descending);
    void deleteRowsFromMenu(const GridMenuItem& item);
    void deleteColumnsFromMenu(const GridMenuItem& item);
    void insertColumnFromMenu(const GridMenuItem& item);
    GridMenu rowNumberMenu(const QPointF& point, const GridDisplayGeometry& geometry);
    GridMenu columnHeaderMenu(const QPointF& point, const GridDisplayGeometry& geometry);
    GridMenu singleColumnMenu(qint64 column);
    GridMenu dataAreaMenu();
    // Commits the editor, clears the discontiguous selections: what every move does first.
    void prepareSelectionMove();
    void showSelectedCell(qint64 displayRow, qint64 displayColumn, const GridDisplayGeometry& geometry);
    bool handleShortcutOverride(QKeyEvent* event) const;
    // The ants moved on: the marked range (actual positions) repaints where it shows.
    void markCopiedRange(const CellRange& range);

    // Content space.
    QSizeF m_contentSize;
    bool m_needsDisplay = false;
    // The last rows asked of the store, with the table, view and configuration they were for
    // and the count of row windows that had arrived by then.
    struct RowRequestRecord {
        GridRowRequest request;
        QUuid sheetID;
        QUuid viewID;
        qint64 viewConfigRevision = 0;
        quint64 windowArrivals = 0;
    };
    std::optional<RowRequestRecord> m_lastRowRequest;
    quint64 m_windowArrivals = 0;
};

} // namespace zavovoz
