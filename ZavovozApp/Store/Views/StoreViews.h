#pragma once
// The store's views of the active table: choosing, creating, renaming and deleting views,
// their configuration edits, the names and use of the table's columns, the filter prefill of
// new records and the change of a column's type. The visible grid and each board have their
// own areas (StoreVisibleGrid, StoreKanban, StoreGallery, StoreCalendar).
// Reached through SpreadsheetStore::views().
// Owned by its store; main thread only.

#include "Model/ButtonFieldSetup.h"
#include "Model/CellAddress.h"
#include "Model/SelectOption.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Store/Context/CellEditValues.h"
#include "Store/Views/ViewFieldChoice.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class StoreAreas;
class StoreContext;

class StoreViews {
public:
    StoreViews(StoreContext& store, StoreAreas& areas)
        : m_store(store)
        , m_areas(areas)
    {
    }

    // --- view management and configuration edits ---
    // None of these passes the edit gate (adding a Status field does) or records an undo step;
    // outcomes are reported in the status text. With no active table they do nothing.

    // The view of the active table becomes active; saved with the next save, none scheduled.
    void selectView(const QUuid& viewID);
    // A grid or gallery view copied from the active view; kanban and calendar are refused.
    void createView(SheetViewType type);
    // Every view but the default one may go; the default view then becomes active.
    void deleteView(const QUuid& viewID);
    // The trimmed name; a blank one changes nothing. Names need not be unique.
    void renameView(const QUuid& viewID, const QString& name);
    // `base`, or `base` followed by " 2", " 3", ...: the first that no view has (exact text).
    static QString uniqueViewName(const QString& base, const QList<SheetView>& views);

    // The change runs on the active view (as the private change mechanism) and the edit is
    // finished as every edit is: the view marked for the save, then the status text.
    void editActiveView(const std::function<void(SheetView&)>& change, const QString& statusText);

    // The edits: each is the change followed by finishViewEdit with its own status text.
    void setActiveViewSearchText(const QString& text);
    // A `contains` rule with no value (not yet in effect) on the column, else on the first
    // visible column.
    void addFilter(std::optional<qint64> column = std::nullopt);
    void updateFilter(const ViewFilterRule& rule);
    void removeFilter(const QUuid& id);
    // An ascending rule, sorting last, on the column, else on the first visible column not yet
    // sorted by.
    void addSort(std::optional<qint64> column = std::nullopt);
    void updateSort(const ViewSortRule& rule);
    void removeSort(const QUuid& id);
    void clearSorts();
    void sortByColumn(qint64 column, ViewSortDirection direction);
    void showAllFields();
    void resizeColumn(qint64 column, double width);
    void toggleColumnVisibility(qint64 column);
    void hideColumnsInActiveView(const QList<qint64>& columns);
    // `from` and `to` are 1-based display positions of the visible columns.
    void moveColumnInActiveView(qint64 from, qint64 to);
    // columnWidth(column, sheet, view) of the active table and view.
    double columnWidth(qint64 column) const;
    // The view's width of the column, else the table's, else defaultColumnWidth.
    static double columnWidth(qint64 column, const SpreadsheetSheet& sheet, const SheetView& view);
    static constexpr double defaultColumnWidth = 172.0;
    // A selected cell outside the visible grid moves to its first row and column, with the
    // range and the formula text; one whose field alone is hidden moves to the first shown
    // field of its row. While the grid waits for a large table's view order the selection
    // stays on its record until the rows arrive (keepSelectionVisibleOnArrivedRows).
    void ensureSelectionVisible();
    // Rows of the active table arrived: a check the grid's wait put off runs now.
    void keepSelectionVisibleOnArrivedRows();

    // --- the table's columns ---

    // The active table's (or the table's) name of the column, trimmed; its letters when it has none.
    QString columnTitle(qint64 column) const;
    static QString columnTitle(qint64 column, const SpreadsheetSheet& table);
    // Names the active table's column; a blank name does nothing. With a header row it is the
    // typed edit of row 1 (edit gate, undo step); without one the field keeps the name and no
    // record's value changes.
    void renameColumn(qint64 column, const QString& name);
    // The field's name is neither blank nor the placeholder "Field <column>", or a record holds
    // a value in the column.
    static bool columnHasNameOrData(qint64 column, const SpreadsheetSheet& table);
    // A column a new field may take over: placeholder or no name, text or no type, no options
    // and no record value.
    static bool columnIsUnusedPlaceholder(qint64 column, const SpreadsheetSheet& table);

    // --- filter prefill and column type change ---

    // Typing the first value into a record row without data: each active equals filter of
    // the active view on another column puts its trimmed value into that column's cell of
    // the row when its raw text is empty (`sheet` changed in place). The maps hold what the
    // filled cells were and are; both are empty when the row is not a record row or already
    // holds data. Called before the edited cell is written.
    CellEditValues::Snapshots prefillFilterValues(qint64 row, qint64 column, SpreadsheetSheet& sheet) const;
    // Passes the edit gate, then gives the active table's column the type with its default
    // options (select options gathered from the values, whose cells are rewritten), publishes
    // the table for a full save and says "Changed column type". No undo step.
    void changeColumnType(SheetColumnType type, qint64 column);
    // The options a column starts with as a single or multiple select: its data rows' labels
    // in order, each once by folded label, with fresh ids and no colours; none for other types.
    static QList<SelectOption> initialSelectOptions(qint64 column, SheetColumnType type, const SpreadsheetSheet& sheet);
    // Each data cell of a select column holds its labels matched to the options (options
    // added for new labels), joined with ", "; a cell left without labels is removed.
    static void normalizeSelectCells(qint64 column, SpreadsheetSheet& sheet);

    // --- button field setup ---

    // The column's header text (raw) and stored button options; none without button options.
    std::optional<ButtonFieldSetup> buttonFieldSetup(qint64 column) const;
    // The header text, the action, the label "Run", no recipient and empty templates.
    ButtonFieldSetup defaultButtonFieldSetup(qint64 column, ButtonFieldAction action) const;
    // Behind the edit gate: the column becomes a button field whose buttons read the trimmed
    // label ("Run" when blank), then takes the trimmed name through renameColumn (a blank one
    // keeps the old name); status "Button field configured". Only the rename is undoable.
    void applyButtonFieldSetup(const ButtonFieldSetup& setup);

private:
    // The boards make their views and fields with the same steps as the views area.
    friend class StoreCalendar;
    friend class StoreGallery;
    friend class StoreKanban;
    // Tests change a view without the follow-up, as the boards do.
    friend class StoreContextAccess;

    StoreContext& m_store;
    StoreAreas& m_areas;
    // The table whose selection waits for its grid's rows to be checked.
    std::optional<QUuid> m_selectionAwaitingRows;

    // The change mechanism: the change runs on the active view, whose updatedAt is renewed, the
    // table is published and the selection kept visible. No dirty mark, no status text: an
    // edit finishes with finishViewEdit, a board's edit with its own marks.
    void updateActiveView(const std::function<void(SheetView&)>& change);
    // The follow-up of every edit: the visible grid invalidated, the active view marked for the
    // save, isDirty set, then the status text.
    void finishViewEdit(const QString& statusText);

    std::optional<SpreadsheetSheet> activeTable() const;
    // The active table with normalised views, or none.
    std::optional<SpreadsheetSheet> normalizedActiveTable() const;
    // The copy replaces the active table of the workbook.
    void publishActiveTable(const SpreadsheetSheet& table);
    // A copy of the active view with a fresh id, the name and type, not default, made now.
    static SheetView viewCopiedFrom(const SheetView& active, const QString& name, SheetViewType type);
    // Appends the view to the table, makes it active, publishes and finishes the edit.
    void addActiveView(SpreadsheetSheet& table, SheetView view);
    // Puts a field of the type named `name` into the first unused placeholder column, else a
    // new last column, then recomputes the table's formulas; none when the edit gate refuses.
    std::optional<QUuid> addNamedField(
        SpreadsheetSheet& table, const QString& name, SheetColumnType type, const std::optional<FieldOptions>& options);
    // The active table's fields with a name or data, in column order, those in `selected` selected.
    QList<ViewFieldChoice> fieldChoices(const QList<QUuid>& selected) const;
    // The raw text of the record cell the grid shows at the address.
    QString rawTextShownAt(const CellAddress& address) const;
    std::optional<FieldOptions> columnTypeOptions(
        SheetColumnType type, qint64 column, const SpreadsheetSheet& table) const;
};

} // namespace zavovoz
