#pragma once
// Turns a project blueprint drafted by Zad into a complete workbook: one table per blueprint
// table that has fields, typed columns with their options under a header row, at least five
// sample records (missing values generated from each field's type, key and name), the default
// and proposed views, and the record links between the tables with their cell texts.
// Blueprint keys are only resolved here; none is stored in the workbook, and every table,
// field, record, view and option gets a fresh UUID. No automations are built.
// Pure: reads nothing but its arguments, keeps no state; any thread. Apart from fresh UUIDs
// and the views' times, one blueprint always gives the same workbook.

#include "Cloud/ZavovozCloudZadBlueprintRecords.h"
#include "Model/CalendarViewConfiguration.h"
#include "Model/KanbanViewConfiguration.h"
#include "Model/SheetView.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"
#include "Model/WorkbookRecordLink.h"
#include "Support/ZavovozError.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

// The builder's one failure: no blueprint table has a field.
class ZavovozCloudZadProjectWorkbookError : public ZavovozError {
public:
    enum class Kind { emptyBlueprint };
    explicit ZavovozCloudZadProjectWorkbookError(Kind kind = Kind::emptyBlueprint);
    Kind kind() const noexcept { return m_kind; }
    static QString describe(Kind kind);

private:
    Kind m_kind;
};

class ZadProjectWorkbookBuilder {
public:
    ZadProjectWorkbookBuilder() = delete;

    using Blueprint = cloud::ZavovozCloudZadProjectBlueprint;
    using BlueprintTable = cloud::ZavovozCloudZadTable;
    using BlueprintField = cloud::ZavovozCloudZadField;
    using SampleRecord = cloud::ZavovozCloudZadSampleRecord;
    using SampleValue = cloud::ZavovozCloudZadSampleValue;
    // Key to UUID, and table key to such a map (fields or records of that table).
    using KeyedIDs = QHash<QString, QUuid>;
    using KeyedIDsByTable = QHash<QString, KeyedIDs>;
    using RecordsByTable = QHash<QString, QList<SampleRecord>>;

    // Records per table the builder asks for.
    static constexpr qsizetype minimumSampleRecords = 5;
    // Used in generated web and e-mail addresses alike.
    static QString sampleDomain();

    // The entry: the whole workbook (version 1, active table 0, no automations). Throws
    // ZavovozCloudZadProjectWorkbookError (emptyBlueprint) when no table has a field.
    static Workbook makeWorkbook(const Blueprint& blueprint);

    // --- one table ---
    // The table for one built blueprint table, its records (after normalizedSampleRecords)
    // and their UUIDs in the same order; link cells are left to applyLinkedRecordText.
    static SpreadsheetSheet makeSheet(const BlueprintTable& table, const Blueprint& blueprint,
        const QList<SampleRecord>& records, const QList<QUuid>& recordIDs, const QUuid& tableID,
        const KeyedIDs& tableIDs, const QHash<QString, QUuid>& primaryFieldIDs, const KeyedIDsByTable& fieldIDsByTable);
    // Trimmed of white space and line breaks; the fallback when that is empty.
    static QString trimmedOrFallback(const QString& text, const QString& fallback);
    // A sample value as cell text: whole numbers in the 64-bit range as integers, others in
    // their shortest exact form; lists joined by ", "; link keys give no text.
    static QString cellText(const SampleValue& value);

    // --- sample records ---
    // The records of the built tables (in their order), keys slugged and unique per table,
    // missing values filled, every table topped up to `minimum` records, and every link field
    // with a target holding at least one key. Link keys written as a record's original key
    // are rewritten to that record's new key, so the blueprint's own links are kept.
    static QList<SampleRecord> normalizedSampleRecords(
        const QList<SampleRecord>& records, const QList<BlueprintTable>& builtTables, qsizetype minimum);
    static RecordsByTable groupSampleRecordsByTable(const QList<SampleRecord>& records);
    // Every built table has an entry, possibly empty; keys are trimmed.
    static KeyedIDsByTable makeRecordIDs(const RecordsByTable& records, const QList<BlueprintTable>& builtTables);
    // Adds a generated value for every non-link field without one; supplied values stay.
    static QMap<QString, SampleValue> fillMissingSampleValues(const QMap<QString, SampleValue>& values,
        const QList<BlueprintField>& fields, const QString& tableName, qsizetype position);
    static QMap<QString, SampleValue> generatedSampleValues(
        const QList<BlueprintField>& fields, const QString& tableName, qsizetype position);
    // Link fields without keys link to the target's record at position modulo its count.
    static SampleRecord fillDefaultLinks(const SampleRecord& record, qsizetype position,
        const QList<BlueprintField>& fields, const RecordsByTable& recordsOfAllTables);
    // None for link fields.
    static std::optional<SampleValue> sampleValue(
        const BlueprintField& field, const QString& tableName, qsizetype position);
    static double sampleNumber(const QString& fieldHint, qsizetype position);
    static QString sampleText(const QString& fieldHint, const QString& tableName, qsizetype position);
    // The field's key, a space and its name, trimmed, lower-cased, "_" and "-" as spaces.
    static QString fieldHint(const BlueprintField& field);

    // --- text functions ---
    // Lower case, letters and numbers kept, every other run one "_", none at the ends.
    static QString slug(const QString& text, const QString& fallback);
    // The slug (fallback prefix_n), else with "_2", "_3", ...; added to usedKeys.
    static QString uniqueSlug(const QString& text, const QString& prefix, qsizetype position, QSet<QString>& usedKeys);
    // Words split at spaces, "_" and "-", each capitalised, joined by single spaces.
    static QString humanizedName(const QString& text, const QString& fallback);
    // Categories gives Category, Products gives Product.
    static QString singularName(const QString& name);

    // --- views ---
    // The default view first, then the blueprint's views of this table, skipping a name
    // already taken (case ignored).
    static QList<SheetView> makeViews(
        const BlueprintTable& table, const Blueprint& blueprint, const KeyedIDsByTable& fieldIDsByTable);
    // Grouped by the table's first single-select field.
    static KanbanViewConfiguration kanbanConfiguration(
        const BlueprintTable& table, const KeyedIDsByTable& fieldIDsByTable);
    // The table's first two date fields as start and end.
    static CalendarViewConfiguration calendarConfiguration(
        const BlueprintTable& table, const KeyedIDsByTable& fieldIDsByTable);

    // --- links ---
    // One link per record and link field that names found records, ordered by table, record
    // and field. One way only: no inverse links.
    static QList<WorkbookRecordLink> makeRecordLinks(const QList<BlueprintTable>& builtTables,
        const RecordsByTable& records, const KeyedIDsByTable& fieldIDsByTable, const KeyedIDsByTable& recordIDsByTable);
    // Writes each link's display text (the targets' display cells, joined by ", ") into its
    // source cell; a link whose texts are all blank leaves the cell as it is.
    static void applyLinkedRecordText(QList<SpreadsheetSheet>& tables, const QList<WorkbookRecordLink>& links);
};

} // namespace zavovoz
