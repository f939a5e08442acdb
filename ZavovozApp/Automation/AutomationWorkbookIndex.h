#pragma once
// A per-run cache over one workbook: each table's position, its records' rows, its fields'
// columns and, once a new record's row is first asked for, its non-blank record rows, and the
// checks of the steps and the parsed value templates of the run so far. Built one table at a time on first use; the
// engine's writing steps keep it current through the refresh operations. Whoever starts a run makes a fresh one and
// shares it with every call of that run. Not locked: one run on one thread at a time.

#include "Automation/AutomationTemplateRenderer.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationValidation.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/Workbook.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <memory>
#include <optional>

namespace zavovoz {

class AutomationWorkbookIndex {
public:
    struct TableIndex {
        qsizetype sheetIndex = 0;
        // Rows of the records known when the entry was built, from the table's own record index
        // when no identifier repeats (it lasts over the copies a run and the next ones start
        // from), else from rowByRecordID; records refreshed in later are in rowByRecordID.
        std::shared_ptr<const QHash<QUuid, qsizetype>> sharedPositions;
        qint64 sharedFirstRow = 0;
        QHash<QUuid, qint64> rowByRecordID;
        QHash<QUuid, qint64> columnByFieldID;
        qsizetype knownRecordCount = 0;
        std::optional<QSet<qint64>> nonBlankRows;

        // A repeated identifier answers its later position.
        std::optional<qint64> rowOf(const QUuid& recordID) const;
        bool hasRecord(const QUuid& recordID) const { return rowOf(recordID).has_value(); }
    };

    // The table's entry, built and kept on first use; none when no table has the identifier.
    // A kept entry answers as built until a refresh updates it.
    std::optional<TableIndex> tableIndex(const QUuid& tableID, const Workbook& workbook);
    std::optional<qsizetype> sheetIndex(const QUuid& tableID, const Workbook& workbook);
    std::optional<qint64> recordRow(const QUuid& recordID, const QUuid& tableID, const Workbook& workbook);
    std::optional<qint64> fieldColumn(const QUuid& fieldID, const QUuid& tableID, const Workbook& workbook);
    bool containsRecord(const QUuid& recordID, const QUuid& tableID, const Workbook& workbook);
    // The first blank record row up to the row count, else the row after it.
    std::optional<qint64> nextRecordRow(const QUuid& tableID, const Workbook& workbook);
    // Adds the rows of records appended to the table since its entry was built.
    void refreshRecords(const QUuid& tableID, const Workbook& workbook);
    // Re-decides one row's place among the non-blank rows after a write.
    void refreshRow(qint64 row, const QUuid& tableID, const Workbook& workbook);
    QSet<qint64> cachedNonBlankRows(const QUuid& tableID, const SpreadsheetSheet& sheet);
    // Whether the table's cells are those of a state the writing steps (of this run or, through
    // the formula registry, of an earlier one) or a recalculation found without formulas
    // (matched by cells revision, so any other change of the cells answers false).
    bool isKnownFormulaFree(const SpreadsheetSheet& sheet) const;
    void noteFormulaFree(const SpreadsheetSheet& sheet);
    void forgetFormulaFree(const QUuid& tableID);

    // Checks of Update field and Create record steps read only the automations and the tables'
    // identifiers, fields, types and options, never cells or records: one answer per step
    // serves the run while all of those stay as they were (compared by their shared data).
    // Answered only for the very step and automation checked before.
    std::optional<AutomationValidation> rememberedStepCheck(
        const Automation& automation, const AutomationAction& action, const Workbook& workbook);
    void rememberStepCheck(const Automation& automation, const AutomationAction& action, const Workbook& workbook,
        const AutomationValidation& validation);

    // A value template split into its literal runs and field tokens, parsed on its first use
    // in the run: the steps of a pass render the same few templates for thousands of records.
    const AutomationFieldTemplate& fieldTemplate(const QString& text);

    // Record rows with a cell in columns 1 to the column count whose raw or computed text is
    // not blank.
    static QSet<qint64> nonBlankRows(const SpreadsheetSheet& sheet);
    static bool isBlankRow(qint64 row, const SpreadsheetSheet& sheet);

private:
    TableIndex* entry(const QUuid& tableID, const Workbook& workbook);
    // The entry's table, or null when its position no longer names a table with its id.
    static const SpreadsheetSheet* sheetOf(const TableIndex& entry, const QUuid& tableID, const Workbook& workbook);

    struct TableShape {
        QUuid id;
        QList<QUuid> fieldIDs;
        QMap<qint64, SheetColumnType> columnTypes;
        QMap<qint64, FieldOptions> fieldOptions;
        friend bool operator==(const TableShape&, const TableShape&) = default;
    };
    // Whether the workbook still has the shape the remembered checks were made on; when it
    // does not, they are forgotten and its shape taken instead.
    bool keepsCheckedShape(const Workbook& workbook);

    QHash<QUuid, TableIndex> m_tablesByID;
    struct StepCheck {
        Automation automation;
        AutomationAction action;
        AutomationValidation validation;
    };
    QHash<std::pair<QUuid, QUuid>, StepCheck> m_stepChecks;
    QList<Automation> m_checkedAutomations;
    QList<TableShape> m_checkedShape;
    QHash<QUuid, quint64> m_formulaFreeRevisions;
    QHash<QString, AutomationFieldTemplate> m_fieldTemplates;
};

} // namespace zavovoz
