/*
 * Turns the views, field settings, automations and links of a template project into readable
 * lines, so a test can compare them with plain text. Ids are replaced by table names, field names
 * and step numbers, because ids differ on each creation. What cannot be resolved stays visible as
 * a text in angle brackets, which makes a dangling reference fail the comparison. The fixture
 * creates a project in a temporary library, reads it back as a workbook and hands both to these
 * functions; links alone are read from the repository.
 */
#include "TemplateContentChecks.h"

#include "TemplateChecks.h"

#include "Model/ViewRowRules.h"
#include "Support/UuidText.h"
#include "Templates/BuiltInProjectTemplates.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zavovoz::testing {

namespace {

// An empty id matches no table and gives nullptr, the same as an unknown one. The pointer refers
// into the workbook, which must outlive it.
const SpreadsheetSheet* findTableWithID(const Workbook& workbook, const std::optional<QUuid>& id)
{
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        if (id && table.id() == *id)
            return &table;
    }
    return nullptr;
}

// The field's name, prefixed with its table's name when that is not `home`.
QString fieldLabel(const Workbook& workbook, const std::optional<QUuid>& fieldID, const QUuid& home)
{
    if (!fieldID)
        return QStringLiteral("<none>");
    // Searches all tables, because a field id doesn't say which table it belongs to. That is also
    // how a reference to the wrong table is noticed: the label gains a prefix.
    for (const SpreadsheetSheet& table : workbook.sheets()) {
        const qsizetype index = table.fieldIDs().indexOf(*fieldID);
        if (index < 0)
            continue;
        // List positions count from 0 and columns from 1, so the id at index 0 names column 1.
        const QString name = table.fieldName(index + 1);
        return table.id() == home ? name : table.name() + "." + name;
    }
    // Prints the id itself, so the failure message shows which reference leads nowhere.
    return "<unknown " + UuidText::format(*fieldID) + ">";
}

// Keeps the given order, so a change in the order of card fields shows up in the text.
QString fieldLabels(const Workbook& workbook, const QList<QUuid>& fieldIDs, const QUuid& home)
{
    QStringList labels;
    for (const QUuid& id : fieldIDs)
        labels.append(fieldLabel(workbook, id, home));
    return labels.join(", ");
}

// Tokens in the canonical upper-case form only: any other spelling stays visible.
QString readableTemplate(const Workbook& workbook, const Automation& automation, QString text, const QUuid& home)
{
    static const QRegularExpression fieldToken(QStringLiteral("\\{\\{field:([0-9A-F-]{36})\\}\\}"));
    static const QRegularExpression outputToken(QStringLiteral("\\{\\{action:([0-9A-F-]{36}):response\\}\\}"));
    // Each replacement changes the length of the text and shifts later positions, so the search
    // starts again from the beginning. A label such as Tasks.Status no longer fits the pattern,
    // and neither does "<unknown ...>" because of its bracket, so the loop moves on to the next
    // token.
    for (QRegularExpressionMatch match = fieldToken.match(text); match.hasMatch(); match = fieldToken.match(text))
        text.replace(match.capturedStart(), match.capturedLength(),
            "{{field:" + fieldLabel(workbook, UuidText::parse(match.captured(1)), home) + "}}");
    for (QRegularExpressionMatch match = outputToken.match(text); match.hasMatch(); match = outputToken.match(text)) {
        // Stays -1 when no step of this automation has the id; the token then reads "<unknown>". A
        // match at index 1 becomes "step 2", the same number that describeStep prints at the start
        // of its line.
        qsizetype step = -1;
        for (qsizetype i = 0; i < automation.actions.size(); ++i) {
            if (UuidText::format(automation.actions[i].id) == match.captured(1))
                step = i + 1;
        }
        text.replace(match.capturedStart(), match.capturedLength(),
            step > 0 ? "{{action:step " + QString::number(step) + ":response}}" : "{{action:<unknown>}}");
    }
    return text;
}

// Settings are mentioned only where they differ from the neutral state, so an untouched view is
// just its name and type, with "default" if flagged. A setting that slips in adds a part and
// breaks the comparison.
QString describeView(const Workbook& workbook, const SpreadsheetSheet& table, const SheetView& view)
{
    QStringList parts { view.name, rawValue(view.type) };
    if (view.isDefault)
        parts.append("default");
    for (const ViewFilterRule& filter : view.filters)
        parts.append("filter " + table.fieldName(filter.column) + " " + rawValue(filter.operation) + " \""
            + filter.value + "\"");
    for (const ViewSortRule& sort : view.sorts)
        parts.append("sort " + table.fieldName(sort.column) + " " + rawValue(sort.direction));
    // Fields of the view's own table are printed without a prefix; a grouping or date field taken
    // from another table would show that table's name.
    const QUuid home = table.id();
    if (view.kanban.groupFieldID)
        parts.append("group " + fieldLabel(workbook, view.kanban.groupFieldID, home));
    if (!view.kanban.visibleFieldIDs.isEmpty())
        parts.append("cards " + fieldLabels(workbook, view.kanban.visibleFieldIDs, home));
    // Gives only the number of hidden options, not which ones they are.
    if (!view.kanban.hiddenOptionIDs.isEmpty())
        parts.append("hidden options " + QString::number(view.kanban.hiddenOptionIDs.size()));
    if (view.calendar.startDateFieldID)
        parts.append("start " + fieldLabel(workbook, view.calendar.startDateFieldID, home));
    if (view.calendar.endDateFieldID)
        parts.append("end " + fieldLabel(workbook, view.calendar.endDateFieldID, home));
    if (view.calendar.colorFieldID)
        parts.append("colour " + fieldLabel(workbook, view.calendar.colorFieldID, home));
    if (!view.calendar.visibleFieldIDs.isEmpty())
        parts.append("shows " + fieldLabels(workbook, view.calendar.visibleFieldIDs, home));
    if (view.gallery != GalleryViewConfiguration())
        parts.append("gallery set");
    // This check and the two after it each fold several settings into one fixed phrase. The phrase
    // tells that something deviates, not which setting or value.
    if (!view.hiddenColumns.isEmpty() || !view.columnOrder.isEmpty() || !view.columnWidths.isEmpty())
        parts.append("columns arranged");
    if (!view.searchText.isEmpty() || view.frozenColumnCount != 0 || view.rowDensity != 1.0)
        parts.append("search, frozen columns or density set");
    // Also appears when both times are set but differ, since a freshly made view is expected to
    // carry one time for both.
    if (!view.createdAt.isValid() || view.updatedAt != view.createdAt)
        parts.append("times unset");
    return parts.join(" | ");
}

QString describeStep(const Workbook& workbook, const Automation& automation, qsizetype index)
{
    const AutomationAction& step = automation.actions[index];
    QString line = "  " + QString::number(index + 1) + " " + rawValue(step.kind);
    // Null both for a step without a table and for an id that matches none; only the second case
    // prints "<unknown table>".
    const SpreadsheetSheet* target = findTableWithID(workbook, step.targetTableID);
    if (step.targetTableID)
        line += " " + (target ? target->name() : QStringLiteral("<unknown table>"));
    // The target field is read relative to the step's own table. Without a known table a null id
    // is passed, which should match no table, so the field shows its table's name.
    if (step.targetFieldID)
        line += "." + fieldLabel(workbook, step.targetFieldID, target ? target->id() : QUuid());
    if (step.targetRecordLinkFieldID)
        line += " through a link";
    // Texts with tokens are read relative to the trigger's table, not the step's target. A trigger
    // field therefore appears bare, and a field from elsewhere carries its table's name.
    const QUuid home = automation.trigger.tableID.value_or(QUuid());
    line += ": " + readableTemplate(workbook, automation, step.valueTemplate, home);
    // Mappings are added after a line break within the same string, so a step remains one entry of
    // the list however many fields it fills.
    for (const AutomationCreateRecordFieldMapping& mapping : step.createRecordMappings)
        line += "\n    " + fieldLabel(workbook, mapping.targetFieldID, target ? target->id() : QUuid()) + " = "
            + readableTemplate(workbook, automation, mapping.valueTemplate, home);
    return line;
}

} // namespace

// The order matters: the project is created through the first repository, and only then is the
// second opened, if the parameter asks for it. The workbook is read last, through reader(), so the
// tests work on what was loaded and not on the model that was built.
void SeededTemplateProjectTest::SetUp()
{
    repository = library.open();
    projectID = BuiltInProjectTemplates().createProject(m_template, *repository);
    if (GetParam() == OpenedBy::secondRepository)
        second = library.open();
    workbook = reader().openProject(projectID);
}

QStringList SeededTemplateProjectTest::tableNames() const
{
    QStringList names;
    for (const SpreadsheetSheet& table : workbook.sheets())
        names.append(table.name());
    return names;
}

QStringList SeededTemplateProjectTest::links(const QString& table, qint64 column) const
{
    return describeLinks(reader(), projectID, workbook, table, column);
}

// The exact match covers more than the name: a second view, a filter, a sort or an arranged column
// would each change the list.
void SeededTemplateProjectTest::expectOnlyTheDefaultView(const QStringList& tables) const
{
    for (const QString& name : tables) {
        SCOPED_TRACE(name.toStdString());
        const SpreadsheetSheet& table = tableNamed(workbook, name);
        EXPECT_EQ(describeViews(workbook, table), QStringList { "All | grid | default" });
        EXPECT_EQ(activeViewName(table), "All");
    }
}

void PrintTo(OpenedBy openedBy, std::ostream* out)
{
    *out << (openedBy == OpenedBy::creatingRepository ? "AsCreated" : "Reopened");
}

// Goes through PrintTo above, so the suffix of a test and the parameter in its messages agree.
// GoogleTest allows only letters and digits, in practice, in such suffixes, hence texts without
// spaces. The leading colons are needed because this namespace is itself called testing.
std::string openedByName(const ::testing::TestParamInfo<OpenedBy>& info)
{
    return ::testing::PrintToString(info.param);
}

// Passes two ways of making the template, building the model alone and creating a project in a
// repository. The count returned is checked too, because sets with hardly any ids would share none
// by chance.
void expectCreationsShareNoIdentifier(SeededProjectTemplate seededTemplate)
{
    const qsizetype identifiers = expectFreshIdentifiers(
        [seededTemplate] { return BuiltInProjectTemplates::makeSeededTemplateModel(seededTemplate); },
        [seededTemplate](const ProjectRepository& repository) {
            return BuiltInProjectTemplates().createProject(seededTemplate, repository);
        });
    // Four tables of 31 record slots each, before fields, views and automations.
    EXPECT_GT(identifiers, 4 * 31);
}

QStringList describeViews(const Workbook& workbook, const SpreadsheetSheet& table)
{
    QStringList lines;
    for (const SheetView& view : table.views())
        lines.append(describeView(workbook, table, view));
    return lines;
}

// Gives at most one line for each column, as the branches exclude each other; a field with only
// select options gives none. For the small two-table declaration, Assignee would read "Assignee:
// link to People, one, back through Tasks, shows Name".
QStringList describeFieldSettings(const Workbook& workbook, const SpreadsheetSheet& table)
{
    QStringList lines;
    for (auto it = table.fieldOptions().cbegin(); it != table.fieldOptions().cend(); ++it) {
        const QString field = table.fieldName(it.key()) + ": ";
        if (const std::optional<LinkedRecordFieldOptions>& link = it.value().linkedRecord) {
            const SpreadsheetSheet* target = findTableWithID(workbook, link->targetTableID);
            // The inverse and display fields belong to the linked table, so that table is their
            // home and they print bare. With an unknown table the null id leaves them prefixed.
            const QUuid targetID = target ? target->id() : QUuid();
            lines.append(field + "link to " + (target ? target->name() : QStringLiteral("<unknown table>"))
                + (link->allowsMultiple ? ", several" : ", one") + ", back through "
                + fieldLabel(workbook, link->inverseFieldID, targetID) + ", shows "
                + fieldLabel(workbook, link->displayFieldID, targetID));
        } else if (const std::optional<LookupFieldOptions>& lookup = it.value().lookup) {
            // Both fields are read relative to the table that holds the lookup, so the link prints
            // bare and the looked-up field carries its table, as in "lookup Assignee, shows
            // People.Availability".
            lines.append(field + "lookup " + fieldLabel(workbook, lookup->linkedFieldID, table.id()) + ", shows "
                + fieldLabel(workbook, lookup->targetFieldID, table.id()));
        } else if (const std::optional<ButtonFieldOptions>& button = it.value().button) {
            // A recipient or any message template counts as a message. Its content isn't printed,
            // only the fact that there is one.
            const bool plain = !button->recipientFieldID && button->smsBodyTemplate.isEmpty()
                && button->emailSubjectTemplate.isEmpty() && button->emailBodyTemplate.isEmpty();
            lines.append(field + "button " + rawValue(button->action) + " " + button->label
                + (plain ? QString() : QStringLiteral(" with a message")));
        }
    }
    return lines;
}

QString activeViewName(const SpreadsheetSheet& table)
{
    for (const SheetView& view : table.views()) {
        if (table.activeViewID() == view.id)
            return view.name;
    }
    // Reached when the active id names no view of this table.
    return QStringLiteral("<none>");
}

// Repeats what a view shows, as texts of the chosen column: rows with data are collected, filtered
// and then sorted. If several views share the name, the last one is used.
QStringList viewRecordNames(const SpreadsheetSheet& table, const QString& viewName, qint64 column)
{
    const SheetView* view = nullptr;
    for (const SheetView& candidate : table.views()) {
        if (candidate.name == viewName)
            view = &candidate;
    }
    if (!view) {
        ADD_FAILURE() << table.name().toStdString() << " has no view " << viewName.toStdString();
        return {};
    }
    QList<qint64> rows;
    for (qint64 row = table.firstRecordRow(); row <= table.rowCountHint(); ++row) {
        // Leaves out the unused record slots, which could otherwise pass a filter and add empty
        // names.
        if (ViewRowRules::rowHasData(row, table))
            rows.append(row);
    }
    // Filters run inside the call and sorting outside it, so only rows that pass are put in order.
    rows = ViewRowRules::sortedRowsHoldingData(
        ViewRowRules::rowsMatchingFilters(rows, table, view->activeFilters()), table, view->sorts);
    QStringList names;
    for (qint64 row : rows)
        names.append(table.rawValue(row, column));
    return names;
}

// Each automation gives a heading line, followed by its conditions and then its steps in running
// order. Names alone aren't enough to tell a correct automation, so triggers, conditions and texts
// are resolved as well.
QStringList describeAutomations(const Workbook& workbook)
{
    QStringList lines;
    for (const Automation& automation : workbook.automations()) {
        const AutomationTrigger& trigger = automation.trigger;
        const SpreadsheetSheet* table = findTableWithID(workbook, trigger.tableID);
        // Without a known trigger table the home is a null id, and the trigger and condition
        // fields are printed with their table's name.
        const QUuid home = table ? table->id() : QUuid();
        QString line = automation.name + " | " + (automation.isEnabled ? "enabled" : "disabled") + " | "
            + rawValue(trigger.kind) + " on " + (table ? table->name() : QStringLiteral("<no table>"));
        if (trigger.fieldID)
            line += " button " + fieldLabel(workbook, trigger.fieldID, home);
        lines.append(line);
        for (const AutomationConditionRule& condition : trigger.conditions)
            lines.append("  if " + fieldLabel(workbook, condition.fieldID, home) + " " + rawValue(condition.operation)
                + " \"" + condition.value + "\"");
        for (qsizetype i = 0; i < automation.actions.size(); ++i)
            lines.append(describeStep(workbook, automation, i));
    }
    return lines;
}

// Covers the settings that describeAutomations leaves out, so the two belong together when a
// template is checked.
void expectCommonAutomationSettings(const Workbook& workbook)
{
    qint64 order = 0;
    for (const Automation& automation : workbook.automations()) {
        SCOPED_TRACE(automation.name.toStdString());
        // The order must run 0, 1, 2 without gaps in the order of the list.
        EXPECT_EQ(automation.order, order++);
        EXPECT_FALSE(automation.schedule.has_value());
        EXPECT_TRUE(automation.testOutputs.isEmpty());
        EXPECT_TRUE(automation.createdAt.isValid());
        EXPECT_TRUE(automation.trigger.isSelected);
        EXPECT_FALSE(automation.trigger.watchedFieldIDs.has_value());
        // Leaves the whole function at the first automation without steps, so later ones are not
        // checked; going on would call first() on an empty list.
        ASSERT_FALSE(automation.actions.isEmpty());
        EXPECT_EQ(automation.action, automation.actions.first());
        // HTTP and app settings must be empty on steps of each kind, so a leftover value on a step
        // that doesn't use it is found too.
        for (const AutomationAction& step : automation.actions) {
            EXPECT_TRUE(step.isSelected);
            EXPECT_EQ(step.aiModelID, "local-gemma");
            EXPECT_EQ(step.httpMethod, AutomationHTTPMethod::get);
            EXPECT_TRUE(step.httpHeaders.isEmpty() && step.httpQueryParameters.isEmpty());
            EXPECT_TRUE(step.httpBodyTemplate.isEmpty());
            EXPECT_TRUE(step.appID.isEmpty() && step.appActionID.isEmpty() && step.appConnectionID.isEmpty());
            EXPECT_TRUE(step.appInputValues.isEmpty());
        }
    }
}

QStringList describeLinks(const ProjectRepository& repository, const QUuid& projectID, const Workbook& workbook,
    const QString& tableName, qint64 column)
{
    const SpreadsheetSheet* table = nullptr;
    for (const SpreadsheetSheet& candidate : workbook.sheets()) {
        if (candidate.name() == tableName)
            table = &candidate;
    }
    // A missing table gives empty options, so no target is found either. An unknown table name, a
    // column that is no link and a link to an unknown table thus all end in the one failure below.
    const FieldOptions options = table ? table->fieldOptions().value(column) : FieldOptions();
    const SpreadsheetSheet* target
        = options.linkedRecord ? findTableWithID(workbook, options.linkedRecord->targetTableID) : nullptr;
    if (!table || !target) {
        ADD_FAILURE() << tableName.toStdString() << " column " << column << " is no link";
        return {};
    }
    QStringList lines;
    for (qint64 row = table->firstRecordRow(); row <= table->rowCountHint(); ++row) {
        // Asks the repository row by row for the stored links. A row or column without an id is
        // looked up with a null id.
        const QList<QUuid> targets = repository.linkedRecordIDs(
            table->recordID(row).value_or(QUuid()), table->fieldID(column).value_or(QUuid()), projectID);
        // Records without links are left out, so the expected list names only linked ones, for
        // example "Plan: Bo".
        if (targets.isEmpty())
            continue;
        QStringList names;
        for (const QUuid& id : targets) {
            // A stored id without a row in the target table becomes "<missing>", so a broken link
            // is seen and the number of names still equals the number of links.
            const std::optional<qint64> targetRow = target->rowForRecordID(id);
            names.append(targetRow ? target->rawValue(*targetRow, 1) : QStringLiteral("<missing>"));
        }
        lines.append(table->rawValue(row, 1) + ": " + names.join(", "));
    }
    return lines;
}

} // namespace zavovoz::testing
