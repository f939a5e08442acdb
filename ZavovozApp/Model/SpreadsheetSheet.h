#pragma once
// One table of a project: its cells by address, grid size, per-column widths, field types and
// options, stable field and record identifiers, the header-row flag and the table's views.
// Record i (from 0) is row i + firstRecordRow(); field identifier c - 1 belongs to column c.
// A value on shared data: copies are O(1) until one of them changes. Copies may be used on
// different threads; one object is not changed from two threads at once.

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/FieldOptions.h"
#include "Model/LinkedRecordFieldOption.h"
#include "Model/SheetCells.h"
#include "Model/SheetColumnType.h"
#include "Model/SheetView.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>

namespace zavovoz {

class SpreadsheetSheet {
public:
    using CellMap = SheetCells;

    static constexpr qint64 minimumRowCount = 32;
    static constexpr qint64 minimumColumnCount = 1;

    // The default table: a fresh id, "Table", 32 rows, 4 columns, one default view that is
    // active, fresh field and record identifiers.
    SpreadsheetSheet();
    // Normalises as decoding does: at least 32 rows and 1 column, a default view when there is
    // none, a missing active view taken from the first default view (else the first view),
    // then ensureStableIdentifiers().
    SpreadsheetSheet(const QUuid& id, QString name, CellMap cells, qint64 rowCountHint, qint64 columnCountHint,
        QMap<qint64, double> columnWidths, QMap<qint64, SheetColumnType> columnTypes, QList<QUuid> fieldIDs,
        QList<QUuid> recordIDs, QMap<qint64, FieldOptions> fieldOptions, bool usesHeaderRow, QList<SheetView> views,
        std::optional<QUuid> activeViewID);
    SpreadsheetSheet(const SpreadsheetSheet& other);
    SpreadsheetSheet(SpreadsheetSheet&& other) noexcept;
    SpreadsheetSheet& operator=(const SpreadsheetSheet& other);
    SpreadsheetSheet& operator=(SpreadsheetSheet&& other) noexcept;
    ~SpreadsheetSheet();
    void swap(SpreadsheetSheet& other) noexcept { d.swap(other.d); }

    // Fields. Setters store as given; the invariants are re-established by the operations below.
    // Setters and mutable accessors take only a named table: a change to a temporary copy (one
    // read from a store) would be lost. On a temporary table the parts come back as values, so
    // a reference bound to one keeps it alive instead of pointing into the ended copy.
    const QUuid& id() const&;
    QUuid id() const&&;
    void setId(const QUuid& id) &;
    const QString& name() const&;
    QString name() const&&;
    void setName(const QString& name) &;
    // Non-empty positions; a missing entry is an empty cell.
    const CellMap& cells() const&;
    CellMap cells() const&&;
    CellMap& mutableCells() &;
    void setCells(CellMap cells) &;
    // A number for the content of the cells, unique in the process: copies that share the
    // cells share it, and any change through mutableCells() or setCells() leads to a new one.
    // Any thread.
    quint64 cellsRevision() const;
    // The revision from which the cells were changed through mutableCells() since; 0 when
    // unknown (never numbered, or replaced wholesale).
    quint64 cellsBaseRevision() const;
    // Rows of the grid, header row included.
    qint64 rowCountHint() const;
    void setRowCountHint(qint64 rows) &;
    qint64 columnCountHint() const;
    void setColumnCountHint(qint64 columns) &;
    const QMap<qint64, double>& columnWidths() const&;
    QMap<qint64, double> columnWidths() const&&;
    QMap<qint64, double>& mutableColumnWidths() &;
    void setColumnWidths(QMap<qint64, double> widths) &;
    const QMap<qint64, SheetColumnType>& columnTypes() const&;
    QMap<qint64, SheetColumnType> columnTypes() const&&;
    QMap<qint64, SheetColumnType>& mutableColumnTypes() &;
    void setColumnTypes(QMap<qint64, SheetColumnType> types) &;
    const QList<QUuid>& fieldIDs() const&;
    QList<QUuid> fieldIDs() const&&;
    void setFieldIDs(QList<QUuid> ids) &;
    const QList<QUuid>& recordIDs() const&;
    QList<QUuid> recordIDs() const&&;
    void setRecordIDs(QList<QUuid> ids) &;
    const QMap<qint64, FieldOptions>& fieldOptions() const&;
    QMap<qint64, FieldOptions> fieldOptions() const&&;
    QMap<qint64, FieldOptions>& mutableFieldOptions() &;
    void setFieldOptions(QMap<qint64, FieldOptions> options) &;
    // Names kept by the table itself when it has no header row, by column; with a header row the
    // names are row 1's cells and this stays empty.
    const QMap<qint64, QString>& fieldNames() const&;
    QMap<qint64, QString> fieldNames() const&&;
    QMap<qint64, QString>& mutableFieldNames() &;
    void setFieldNames(QMap<qint64, QString> names) &;
    // A column's name as typed: row 1's raw text with a header row, else the table's own name
    // for it. Writing one never overwrites a record's value when row 1 is a record.
    QString fieldName(qint64 column) const;
    void setFieldName(qint64 column, const QString& name) &;
    bool usesHeaderRow() const;
    void setUsesHeaderRow(bool usesHeaderRow) &;
    // False for a table built from an open project's shell: its records stay in the file and
    // its record list is empty, so no save may treat it as the whole table. In memory only.
    bool recordsLoaded() const;
    void setRecordsLoaded(bool loaded) &;
    const QList<SheetView>& views() const&;
    QList<SheetView> views() const&&;
    QList<SheetView>& mutableViews() &;
    void setViews(QList<SheetView> views) &;
    const std::optional<QUuid>& activeViewID() const&;
    std::optional<QUuid> activeViewID() const&&;
    void setActiveViewID(const std::optional<QUuid>& id) &;

    // Sizes fieldIDs to the columns and recordIDs to the record rows; existing identifiers keep
    // their places, only the tail grows (fresh identifiers) or shrinks.
    void ensureStableIdentifiers();
    // A default view and a valid active view, then ensureStableIdentifiers().
    void normalizeViews();
    // Removes empty columns at the right end, with their cells, types, options, widths and the
    // view rules and settings that name them.
    void trimTrailingEmptyColumns();

    // The view whose id is activeViewID, else the first default view, else the first view.
    const SheetView& activeView() const&;
    SheetView activeView() const&&;
    // The view whose id is exactly activeViewID, to change in place; null when none has it.
    SheetView* mutableActiveView() &;
    // 2 with a header row, else 1.
    qint64 firstRecordRow() const;
    // The field type of a column; a column without an entry is text.
    SheetColumnType columnType(qint64 column) const;
    std::optional<QUuid> fieldID(qint64 column) const;
    // None for the header row and rows outside the records.
    std::optional<QUuid> recordID(qint64 row) const;
    // The row of a record, looked up through an index kept with the table.
    std::optional<qint64> rowForRecordID(const QUuid& recordID) const;
    // Builds that index now, where its cost does not matter (a loading thread), so that the
    // copies sharing this table find it built.
    void buildRecordIndex() const;
    bool hasRecordIndex() const;
    // That index (record positions from 0), built now if it is not: it outlives edits of the
    // cells, so callers that look records up again and again over successive copies of a table
    // can hold it instead of hashing every record each time.
    std::shared_ptr<const QHash<QUuid, qsizetype>> recordPositions() const;
    // The cell's raw value; empty text without a cell.
    QString rawValue(qint64 row, qint64 column) const;
    // The computed value when present (even empty), else the raw value; empty without a cell.
    QString displayValue(qint64 row, qint64 column) const;

    // --- fields offered in menus, and the columns a new field can take ---
    // Column `column` (1-based) as a menu entry: its field identifier (null past fieldIDs), its
    // trimmed name, else "Name" for column 1 and "Field N" for the others, and its type.
    LinkedRecordFieldOption fieldOption(qint64 column) const;
    // The linked-record fields in column order; a blank name is "Field N", column 1 included.
    QList<LinkedRecordFieldOption> linkedFieldOptions() const;
    // Whether the column can take a new field: its name blank or "Field N", its type text, no
    // field options, and every record's cell blank.
    bool isColumnUnused(qint64 column) const;
    // The column of field `fieldID` with its link options; none when the table lacks the field
    // or the field has no link options.
    std::optional<std::pair<qint64, LinkedRecordFieldOptions>> linkedRecordOptions(const QUuid& fieldID) const;

    // Compares the fourteen fields.
    bool operator==(const SpreadsheetSheet& other) const;

    QJsonObject toJson() const;
    // Lenient: a missing or null key takes its default; a present malformed value fails.
    // Ends with ensureStableIdentifiers(); views are not normalised here.
    static SpreadsheetSheet fromJson(const QJsonValue& json);

private:
    class Data;
    void invalidateRecordIndex();

    QSharedDataPointer<Data> d;
};

} // namespace zavovoz

Q_DECLARE_TYPEINFO(zavovoz::SpreadsheetSheet, Q_RELOCATABLE_TYPE);
