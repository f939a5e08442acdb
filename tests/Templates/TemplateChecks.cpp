#include "TemplateChecks.h"

#include <gtest/gtest.h>

namespace zavovoz::testing {

// The two links refer to each other by column number: column 3 of People points to column 2 of
// Tasks and the other way round. Moving or inserting a field means changing both numbers, the
// lookup's pair and the tests that count on these columns.
QList<TemplateTableDeclaration> twoLinkedTables()
{
    // Record texts are matched to fields by position. The empty text in Plan and Build skips the
    // Assignee link, which gets its records through links and not through cell texts. Ship gives
    // only its name, and the fields after it stay empty.
    return {
        { "People",
            {
                { "Name" },
                { "Availability", SheetColumnType::number },
                { "Tasks", TemplateLinkDeclaration { "Tasks", 2, TemplateLinkCount::several, 1 } },
            },
            { { "Ann", "100" }, { "Bo", "80" } } },
        { "Tasks",
            {
                { "Task" },
                { "Assignee", TemplateLinkDeclaration { "People", 3, TemplateLinkCount::one, 1 } },
                { "Status", SheetColumnType::singleSelect, { "To do", "Done" } },
                { "Availability", TemplateLookupDeclaration { 2, 2 } },
                { "Hand off", TemplateButtonDeclaration { "Handoff" } },
            },
            { { "Plan", "", "Done" }, { "Build", "", "To do" }, { "Ship" } } },
    };
}

// Gathers the ids that parts of the workbook carry themselves; ids that merely refer to another
// part, such as a link's target table, are not added. Duplicates collapse in the set, so an id
// used twice in one workbook only lowers the count and raises no error here.
QSet<QUuid> collectIdentifiers(const Workbook& workbook)
{
    QSet<QUuid> ids;
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        ids.insert(table.id());
        for (const QUuid& id : table.fieldIDs())
            ids.insert(id);
        for (const QUuid& id : table.recordIDs())
            ids.insert(id);
        for (const SheetView& view : table.views()) {
            ids.insert(view.id);
            for (const ViewSortRule& sort : view.sorts)
                ids.insert(sort.id);
            for (const ViewFilterRule& filter : view.filters)
                ids.insert(filter.id);
        }
        for (const FieldOptions& options : table.fieldOptions()) {
            // Of the field options only select options carry ids of their own that are collected;
            // a field without a select adds nothing.
            if (options.select) {
                for (const SelectOption& option : options.select->options)
                    ids.insert(option.id);
            }
        }
    }
    for (const Automation& automation : workbook.automations()) {
        ids.insert(automation.id);
        for (const AutomationConditionRule& condition : automation.trigger.conditions)
            ids.insert(condition.id);
        for (const AutomationAction& step : automation.actions) {
            ids.insert(step.id);
            for (const AutomationCreateRecordFieldMapping& mapping : step.createRecordMappings)
                ids.insert(mapping.id);
        }
    }
    return ids;
}

// Checks the declared columns exactly but accepts additional ones, since a table can be padded
// with unnamed fields. A mismatch doesn't end the function, so one run reports every difference it
// finds.
void expectTableShape(const SpreadsheetSheet& table, const ExpectedTable& expected)
{
    SCOPED_TRACE(expected.name.toStdString());
    EXPECT_EQ(table.name(), expected.name);
    EXPECT_TRUE(table.usesHeaderRow());
    QList<std::pair<QString, SheetColumnType>> fields;
    for (qint64 column = 1; column <= expected.fields.size(); ++column)
        fields.append({ table.fieldName(column), table.columnType(column) });
    EXPECT_EQ(fields, expected.fields);
    // At least, not exactly: People declares three fields, while a field id list holds four or
    // more.
    EXPECT_GE(table.columnCountHint(), expected.fields.size());
    qsizetype records = 0;
    // Counts the rows that hold some text and not the slots. Plan has two filled cells but counts
    // once, because the inner loop stops at the first; the unused slots among the 31 count for
    // nothing.
    for (qint64 row = 2; row <= table.rowCountHint(); ++row) {
        for (qint64 column = 1; column <= table.columnCountHint(); ++column) {
            if (!table.rawValue(row, column).isEmpty()) {
                ++records;
                break;
            }
        }
    }
    EXPECT_EQ(records, expected.records);
    EXPECT_EQ(table.rowCountHint(), 32);
    EXPECT_EQ(table.recordIDs().size(), 31);
    // Only columns named in the expectation are compared. If such a column has no select, its
    // label list stays empty and so differs from the expected labels.
    for (auto it = expected.selectLabels.cbegin(); it != expected.selectLabels.cend(); ++it) {
        QStringList labels;
        const FieldOptions options = table.fieldOptions().value(it.key());
        if (options.select) {
            for (const SelectOption& option : options.select->options)
                labels.append(option.label);
        }
        EXPECT_EQ(labels, it.value()) << "column " << it.key();
    }
}

// Returns a reference to the table inside the workbook, without a copy, so the workbook must
// outlive its use. With equal names the first table wins.
const SpreadsheetSheet& tableNamed(const Workbook& workbook, const QString& name)
{
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        if (table.name() == name)
            return table;
    }
    ADD_FAILURE() << "no table " << name.toStdString();
    // Static, because a reference to an ordinary local would dangle after the return. The caller
    // gets a table built by default and can go on.
    static const SpreadsheetSheet none;
    return none;
}

// Takes the first row whose name matches. Without a match the test is marked as failed and a null
// id comes back, which callers can still pass on.
QUuid recordNamed(const SpreadsheetSheet& table, const QString& name)
{
    for (qint64 row = table.firstRecordRow(); row <= table.rowCountHint(); ++row) {
        if (table.rawValue(row, 1) == name)
            return table.recordID(row).value_or(QUuid());
    }
    ADD_FAILURE() << table.name().toStdString() << " has no record " << name.toStdString();
    return {};
}

QString recordName(const SpreadsheetSheet& table, const QUuid& recordID)
{
    const std::optional<qint64> row = table.rowForRecordID(recordID);
    // An id without a row becomes a visible text, so a dangling link appears in the compared list
    // and isn't silently dropped.
    return row ? table.rawValue(*row, 1) : QStringLiteral("<missing>");
}

// Reads the links from the repository and not from the workbook in memory, so it shows what was
// stored, in the order the repository returns it.
QStringList linkedNames(const ProjectRepository& repository, const QUuid& projectID, const SpreadsheetSheet& source,
    const QString& recordName, qint64 column, const SpreadsheetSheet& target)
{
    QStringList names;
    const QUuid fieldID = source.fieldID(column).value_or(QUuid());
    // The call below needs its namespace because the parameter recordName hides the function of
    // the same name.
    for (const QUuid& id : repository.linkedRecordIDs(recordNamed(source, recordName), fieldID, projectID))
        names.append(testing::recordName(target, id));
    return names;
}

void expectAutomations(const Workbook& workbook, const QList<ExpectedAutomation>& expected)
{
    // Ends the function when the counts differ; otherwise the loop would index past the shorter
    // list.
    ASSERT_EQ(workbook.automations().size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Automation& automation = workbook.automations()[i];
        const ExpectedAutomation& wanted = expected[i];
        SCOPED_TRACE(wanted.name.toStdString());
        EXPECT_EQ(automation.name, wanted.name);
        EXPECT_EQ(automation.isEnabled, wanted.enabled);
        // The stored order must equal the position in the list, counted from 0.
        EXPECT_EQ(automation.order, i);
        EXPECT_EQ(automation.trigger.kind, wanted.trigger);
        EXPECT_EQ(automation.trigger.tableID, tableNamed(workbook, wanted.table).id());
        EXPECT_TRUE(automation.trigger.isSelected);
        EXPECT_FALSE(automation.trigger.watchedFieldIDs);
        EXPECT_FALSE(automation.schedule);
        // Kinds are collected first and compared as one list, so a missing, additional or swapped
        // step shows in a single message.
        QList<AutomationActionKind> steps;
        for (const AutomationAction& step : automation.actions) {
            steps.append(step.kind);
            EXPECT_TRUE(step.isSelected);
            EXPECT_EQ(step.aiModelID, "local-gemma");
        }
        EXPECT_EQ(steps, wanted.steps);
        // first() must not be called on an empty list; an automation without steps is already
        // covered by the comparison above.
        if (!automation.actions.isEmpty()) {
            EXPECT_EQ(automation.action, automation.actions.first());
        }
    }
}

// Flattens a workbook into lines that stay the same between two builds. Filters, sorts, select
// labels and automation steps are not listed, so equal results say nothing about those.
QStringList describeContent(const Workbook& workbook)
{
    QStringList lines { workbook.name(), QString::number(workbook.activeSheetIndex()) };
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        lines.append(QStringLiteral("table ") + table.name());
        for (auto it = table.cells().cbegin(); it != table.cells().cend(); ++it)
            lines.append(it.key().a1Reference() + QLatin1Char(' ') + it->rawValue);
        for (auto it = table.columnTypes().cbegin(); it != table.columnTypes().cend(); ++it)
            lines.append(QStringLiteral("type %1 ").arg(it.key()) + rawValue(it.value()));
        for (const SheetView& view : table.views())
            lines.append(QStringLiteral("view ") + view.name + QLatin1Char(' ') + rawValue(view.type));
    }
    for (const Automation& automation : workbook.automations())
        lines.append(QStringLiteral("automation ") + automation.name);
    return lines;
}

// Each call makes a new repository on the same file path, so a second one finds what the first has
// stored there. The caller owns the result.
std::unique_ptr<ProjectRepository> TemplateLibrary::open() const
{
    return std::make_unique<ProjectRepository>(
        ProjectRepository::Location::libraryFile, m_folder.filePath(QStringLiteral("Library/library.db")));
}

} // namespace zavovoz::testing
