// The builders every built-in template is assembled from: identifier lists, select options,
// the table builder, the declaration form and the automation parts.

#include "TemplateChecks.h"

#include "Support/UuidText.h"
#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"
#include "Templates/TemplateBuilders.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace zavovoz;

namespace {

// Reads one text for each column up to the table's column hint, so the list's length shows padded
// columns too. A blank header stays in the list as an empty text and keeps its position.
QStringList headers(const SpreadsheetSheet& table)
{
    QStringList names;
    for (qint64 column = 1; column <= table.columnCountHint(); ++column)
        names.append(table.rawValue(1, column));
    return names;
}

// The minimum of four holds for field lists alone: a count of 0 still gives four field ids but an
// empty record list.
TEST(TemplateIdentifierLists, FieldListsHoldAtLeastFourAndRecordListsExactlyTheCount)
{
    struct Case {
        qsizetype count;
        qsizetype fields;
        qsizetype records;
    };
    // 0 and 2 lie below the minimum and are raised to 4 fields, 4 sits on the boundary, and 19
    // passes through unchanged. Records follow the count in all four cases.
    for (const Case& c : { Case { 0, 4, 0 }, Case { 2, 4, 2 }, Case { 4, 4, 4 }, Case { 19, 19, 19 } }) {
        SCOPED_TRACE(c.count);
        const QList<QUuid> fields = makeTemplateFieldIDs(c.count);
        const QList<QUuid> records = makeTemplateRecordIDs(c.count);
        EXPECT_EQ(fields.size(), c.fields);
        EXPECT_EQ(records.size(), c.records);
        // A set drops duplicates, so an equal size proves the ids distinct. One null id would
        // still count as distinct, which is why the next check looks for it by itself.
        EXPECT_EQ(QSet<QUuid>(fields.cbegin(), fields.cend()).size(), c.fields);
        EXPECT_FALSE(fields.contains(QUuid()));
    }
}

// Builds the same labels twice, because ids that repeat between two calls would show up only when
// two results are compared.
TEST(TemplateSelectOptions, OneUncolouredOptionPerLabelInOrderWithIDsNeverShared)
{
    const QStringList labels { "To do", "In progress", "Done" };
    const FieldOptions first = templateSelectOptions(labels);
    const FieldOptions second = templateSelectOptions(labels);
    // Must stop the test here when it fails, since the lines below dereference both select parts.
    ASSERT_TRUE(first.select && second.select);
    EXPECT_FALSE(first.linkedRecord || first.lookup || first.button || first.file);
    ASSERT_EQ(first.select->options.size(), 3);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(first.select->options[i].label, labels[i]);
        EXPECT_FALSE(first.select->options[i].colorID);
        // Compares the two lists position by position: the same label at the same place still gets
        // another id on each call.
        EXPECT_NE(first.select->options[i].id, second.select->options[i].id);
    }
    EXPECT_NE(first.select->options[0].id, first.select->options[1].id);
}

// A table is as wide as its widest input. The expected header list serves twice: its texts are
// compared with row 1, and its length is the expected column count.
TEST(TemplateSheet, ColumnCountIsTheLargestOfFourNamesTypesOptionsAndRows)
{
    struct Case {
        const char* what;
        QStringList names;
        QMap<qint64, SheetColumnType> types;
        QMap<qint64, FieldOptions> options;
        QList<QStringList> rows;
        QStringList headers;
    };
    // The id list never falls below four, so three names give a fourth column, headed "Field 4".
    // The type and options cases use five names to get past that minimum: a type keyed 7 widens
    // the table to seven columns, options keyed 6 to six. In the long-row case one name brings
    // four ids, and the fifth text adds column 5. A name given as empty text stays empty; only
    // columns past the names get a "Field n" header.
    const QList<Case> cases {
        { "three names", { "A", "B", "C" }, {}, {}, {}, { "A", "B", "C", "Field 4" } },
        { "two names", { "A", "B" }, {}, {}, {}, { "A", "B", "Field 3", "Field 4" } },
        { "a type past the names", { "A", "B", "C", "D", "E" }, { { 7, SheetColumnType::number } }, {}, {},
            { "A", "B", "C", "D", "E", "Field 6", "Field 7" } },
        { "options past the names", { "A", "B", "C", "D", "E" }, {}, { { 6, templateSelectOptions({ "x" }) } }, {},
            { "A", "B", "C", "D", "E", "Field 6" } },
        { "a long row", { "A" }, {}, {}, { { "1", "", "", "", "5" } },
            { "A", "Field 2", "Field 3", "Field 4", "Field 5" } },
        { "empty names keep their header cells", { "", "B", "", "D" }, {}, {}, {}, { "", "B", "", "D" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The id list is made from the names alone, so in the type, options and long-row cases it
        // is shorter than the finished table.
        const SpreadsheetSheet table = makeTemplateSheet(
            QUuid::createUuid(), "T", makeTemplateFieldIDs(c.names.size()), {}, c.names, c.types, c.options, c.rows);
        EXPECT_EQ(table.columnCountHint(), c.headers.size());
        EXPECT_EQ(headers(table), c.headers);
        // Columns beyond the given ids must get ids as well: five are passed in the type case and
        // seven are expected back.
        EXPECT_EQ(table.fieldIDs().size(), c.headers.size());
        // Looks in the cell map itself, so the case with empty names proves that a blank header
        // has a stored cell and doesn't merely read as empty.
        for (qint64 column = 1; column <= table.columnCountHint(); ++column)
            EXPECT_TRUE(table.cells().contains(CellAddress(1, column))) << column;
        EXPECT_TRUE(table.columnWidths().isEmpty());
    }
}

// The field type is declared for column 2 and the text is put under it, with pairs chosen so that
// type and text often disagree. The cell must follow the text, and the field type must not convert
// it.
TEST(TemplateSheet, RecordTextsTakeTheInferredTypeWhateverTheFieldTypeAndEmptyTextsMakeNoCell)
{
    struct Case {
        QString text;
        SheetColumnType field;
        std::optional<CellType> cell; // none: no cell
    };
    // A leading "=" makes a formula even in a text field, while "18" stays a number in a formula
    // field. Spaces around a number are accepted, but a trailing unit or percent sign makes it
    // text. Dates and "true" remain text even where the field is a date or a boolean.
    const QList<Case> cases {
        { "=A1", SheetColumnType::text, CellType::formula },
        { "100%", SheetColumnType::formula, CellType::text },
        { "18", SheetColumnType::formula, CellType::number },
        { " 18 ", SheetColumnType::number, CellType::number },
        { "18d", SheetColumnType::formula, CellType::text },
        { "06-03 -> 06-05", SheetColumnType::formula, CellType::text },
        { "2026-06-03", SheetColumnType::date, CellType::text },
        { "true", SheetColumnType::boolean, CellType::text },
        { "", SheetColumnType::text, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Row 1 holds the headers, so the single record lies in row 2: "r" goes to column 1 and
        // the text under test to column 2, the address looked up next.
        const SpreadsheetSheet table = makeTemplateSheet(QUuid::createUuid(), "T", makeTemplateFieldIDs(2),
            makeTemplateRecordIDs(1), { "Name", "Value" }, { { 2, c.field } }, {}, { { "r", c.text } });
        const auto cell = table.cells().find(CellAddress(2, 2));
        // An empty text must leave no entry in the map at all, so the remaining checks, which
        // dereference the cell, are skipped for it.
        if (!c.cell) {
            EXPECT_EQ(cell, table.cells().end());
            continue;
        }
        ASSERT_NE(cell, table.cells().end());
        // The raw text is kept exactly as given: " 18 " is typed as a number yet keeps both
        // spaces.
        EXPECT_EQ(cell->rawValue, c.text);
        EXPECT_EQ(cell->type, *c.cell);
        EXPECT_FALSE(cell->computedValue() || cell->style() || cell->aiResult() || cell->attachments());
    }
}

// The header row and 31 slots make 32 rows. Four ids are passed here, so the builder has to add 27
// more, all different from the given ones and from each other.
TEST(TemplateSheet, OffersThirtyOneRecordSlotsWithTheGivenRecordsFirst)
{
    const QList<QUuid> records = makeTemplateRecordIDs(4);
    // Each row gives one text for two columns, so rows shorter than the table are accepted.
    const SpreadsheetSheet table = makeTemplateSheet(QUuid::createUuid(), "T", makeTemplateFieldIDs(2), records,
        { "A", "B" }, {}, {}, { { "1" }, { "2" }, { "3" }, { "4" } });
    EXPECT_EQ(table.rowCountHint(), 32);
    ASSERT_EQ(table.recordIDs().size(), 31);
    EXPECT_EQ(table.recordIDs().mid(0, 4), records);
    EXPECT_EQ(QSet<QUuid>(table.recordIDs().cbegin(), table.recordIDs().cend()).size(), 31);
    // Row 2 is the first record row, as row 1 holds the headers; the first given id must therefore
    // sit there.
    EXPECT_EQ(table.recordID(2), records[0]);
}

// The active view and the default view are separate settings, so each case states both. They
// differ only where a view other than the default is asked for by its id.
TEST(TemplateSheet, ActiveViewIsTheGivenOneElseTheFirstDefaultElseTheFirst)
{
    const SheetView a = makeTemplateView("A", SheetViewType::grid, TemplateViewDefault::no);
    const SheetView b = makeTemplateView("B", SheetViewType::kanban, TemplateViewDefault::no);
    const SheetView bDefault = makeTemplateView("B", SheetViewType::grid, TemplateViewDefault::yes);
    const SheetView calendar = makeTemplateView("C", SheetViewType::calendar, TemplateViewDefault::no);
    struct Case {
        const char* what;
        QList<SheetView> views;
        std::optional<QUuid> activeViewID;
        QUuid active;
        QUuid flaggedDefault;
    };
    // With neither A nor B flagged, A becomes active and also receives the default flag. Asking
    // for the calendar makes it active but leaves the flag on B. A fresh id matches no view, so
    // the choice falls back to the flagged one as if no id had been given.
    const QList<Case> cases {
        { "the first default", { a, bDefault }, std::nullopt, bDefault.id, bDefault.id },
        { "no default: the first, which becomes the default", { a, b }, std::nullopt, a.id, a.id },
        { "the given one", { bDefault, calendar }, calendar.id, calendar.id, bDefault.id },
        { "a given one that names no view", { a, bDefault }, QUuid::createUuid(), bDefault.id, bDefault.id },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SpreadsheetSheet table = makeTemplateSheet(
            QUuid::createUuid(), "T", makeTemplateFieldIDs(1), {}, { "A" }, {}, {}, {}, c.views, c.activeViewID);
        EXPECT_EQ(table.views().size(), c.views.size());
        EXPECT_EQ(table.activeViewID(), c.active);
        // The flag is looked up in the finished table and not in the views passed in, because the
        // builder may set it itself, as in the second case.
        const auto flagged = std::find_if(
            table.views().cbegin(), table.views().cend(), [](const SheetView& view) { return view.isDefault; });
        ASSERT_NE(flagged, table.views().cend());
        EXPECT_EQ(flagged->id, c.flaggedDefault);
    }
}

// The view arguments are left out here, so the builder has to supply a view itself; a table must
// not end up without an active one.
TEST(TemplateSheet, WithoutViewsHasOneDefaultGridNamedAllThatIsActive)
{
    const SpreadsheetSheet table
        = makeTemplateSheet(QUuid::createUuid(), "T", makeTemplateFieldIDs(1), {}, { "A" }, {}, {}, {});
    ASSERT_EQ(table.views().size(), 1);
    EXPECT_EQ(table.views()[0].name, "All");
    EXPECT_EQ(table.views()[0].type, SheetViewType::grid);
    EXPECT_TRUE(table.views()[0].isDefault);
    EXPECT_EQ(table.activeViewID(), table.views()[0].id);
}

// The declaration refers to tables by name and to fields by column number counted from 1. The
// built options must hold ids instead, and those have to equal the ids that the same blueprint
// returns when asked.
TEST(TemplateBlueprint, DeclaredFieldsBecomeTypesAndOptionsNamingTheIdsOfTheirTargets)
{
    const TemplateBlueprint blueprint(zavovoz::testing::twoLinkedTables());
    const SpreadsheetSheet tasks = blueprint.makeSheet(u"Tasks");
    zavovoz::testing::expectTableShape(tasks,
        { "Tasks",
            { { "Task", SheetColumnType::text }, { "Assignee", SheetColumnType::linkedRecord },
                { "Status", SheetColumnType::singleSelect }, { "Availability", SheetColumnType::lookup },
                { "Hand off", SheetColumnType::button } },
            3, { { 3, { "To do", "Done" } } } });
    EXPECT_FALSE(tasks.columnTypes().contains(1)); // text is left unstored

    // Assignee is declared as People, 3, one, 1. So its inverse is column 3 of People (Tasks), the
    // text it shows comes from column 1 (Name), and it takes a single record. The opposite field
    // in People is declared with several, which the last check of this group covers.
    const FieldOptions assignee = tasks.fieldOptions().value(2);
    ASSERT_TRUE(assignee.linkedRecord);
    EXPECT_EQ(assignee.linkedRecord->targetTableID, blueprint.tableID(u"People"));
    EXPECT_EQ(assignee.linkedRecord->inverseFieldID, blueprint.fieldID(u"People", 3));
    EXPECT_FALSE(assignee.linkedRecord->allowsMultiple);
    EXPECT_EQ(assignee.linkedRecord->displayFieldID, blueprint.fieldID(u"People", 1));
    EXPECT_TRUE(blueprint.makeSheet(u"People").fieldOptions().value(3).linkedRecord->allowsMultiple);

    // The two numbers of a lookup count in different tables. The first 2 is a column of Tasks
    // itself, the link Assignee; the second 2 is a column of the linked table People,
    // Availability.
    const FieldOptions lookup = tasks.fieldOptions().value(4);
    ASSERT_TRUE(lookup.lookup);
    EXPECT_EQ(lookup.lookup->linkedFieldID, blueprint.fieldID(u"Tasks", 2));
    EXPECT_EQ(lookup.lookup->targetFieldID, blueprint.fieldID(u"People", 2));

    const FieldOptions button = tasks.fieldOptions().value(5);
    ASSERT_TRUE(button.button);
    // The declaration gives only the label "Handoff"; the text-message action, the missing
    // recipient and the empty message templates are what the blueprint fills in.
    EXPECT_EQ(*button.button, ButtonFieldOptions(ButtonFieldAction::sendSMS, "Handoff", std::nullopt, {}, {}, {}));
    EXPECT_EQ(tasks.id(), blueprint.tableID(u"Tasks"));
    // Only the first five ids are compared, because a table can hold more field ids than it has
    // declared fields.
    EXPECT_EQ(tasks.fieldIDs().mid(0, 5),
        QList<QUuid>({ blueprint.fieldID(u"Tasks", 1), blueprint.fieldID(u"Tasks", 2), blueprint.fieldID(u"Tasks", 3),
            blueprint.fieldID(u"Tasks", 4), blueprint.fieldID(u"Tasks", 5) }));
}

// One link entry is made for each source record. Entries follow the order of the groups and,
// within a group, the order in which its records are written.
TEST(TemplateBlueprint, LinksNameRecordsByTextOrNumberInGroupThenRecordOrder)
{
    const TemplateBlueprint blueprint(zavovoz::testing::twoLinkedTables());
    // Numbers count records from 1, so { 3, { 1 } } links Ship to Ann. Ann's targets are written
    // as Build, Plan and must come out as records 2 and 1: the written order is kept, not the
    // order in the table.
    const QList<TemplateLink> links = blueprint.makeLinks({
        { "Tasks", 2, { { "Plan", { "Bo" } }, { 3, { 1 } } } },
        { "People", 3, { { "Ann", { "Build", "Plan" } } } },
    });
    const QList<TemplateLink> expected {
        { blueprint.recordID(u"Tasks", 1), blueprint.fieldID(u"Tasks", 2), { blueprint.recordID(u"People", 2) } },
        { blueprint.recordID(u"Tasks", 3), blueprint.fieldID(u"Tasks", 2), { blueprint.recordID(u"People", 1) } },
        { blueprint.recordID(u"People", 1), blueprint.fieldID(u"People", 3),
            { blueprint.recordID(u"Tasks", 2), blueprint.recordID(u"Tasks", 1) } },
    };
    EXPECT_EQ(links, expected);
}

// Each line breaks one rule. There is no table Projects, Tasks has five fields and three records,
// and no record is called Review. Column 3 is a select and so cannot hold links. In the last line
// "Plan" and 1 are the same record, which may not be listed twice in one group.
TEST(TemplateBlueprint, ANameTheDeclarationDoesNotHoldIsAFaultOfTheData)
{
    const TemplateBlueprint blueprint(zavovoz::testing::twoLinkedTables());
    EXPECT_THROW(blueprint.tableID(u"Projects"), std::logic_error);
    EXPECT_THROW(blueprint.fieldID(u"Tasks", 6), std::logic_error);
    EXPECT_THROW(blueprint.recordID(u"Tasks", "Review"), std::logic_error);
    EXPECT_THROW(blueprint.recordID(u"Tasks", 4), std::logic_error);
    EXPECT_THROW(blueprint.makeLinks({ { "Tasks", 3, { { "Plan", { "Ann" } } } } }), std::logic_error);
    EXPECT_THROW(blueprint.makeLinks({ { "Tasks", 2, { { "Plan", { "Ann" } }, { 1, { "Bo" } } } } }), std::logic_error);
}

// Uses an AI step and an update step that reads its output, so the shared settings are checked on
// two different kinds of step.
TEST(TemplateAutomationParts, StepsTriggersAndAutomationsTakeTheSharedSettings)
{
    const QUuid table = QUuid::createUuid();
    const QUuid field = QUuid::createUuid();
    const AutomationAction ai = makeTemplateStep(AutomationActionKind::useAI, std::nullopt, std::nullopt, "Prompt");
    const AutomationAction update = makeTemplateStep(
        AutomationActionKind::updateField, table, field, templateOutputToken(ai.id), { { field, "x" } });
    // The model id and the HTTP method are set on the update step too, although it neither asks a
    // model nor sends a request.
    for (const AutomationAction& step : { ai, update }) {
        EXPECT_TRUE(step.isSelected);
        EXPECT_EQ(step.aiModelID, "local-gemma");
        EXPECT_EQ(step.httpMethod, AutomationHTTPMethod::get);
        EXPECT_FALSE(step.targetRecordLinkFieldID);
    }
    // The token carries the id of the earlier step, so a step must exist before the text of a
    // later one can refer to it.
    EXPECT_EQ(update.valueTemplate, "{{action:" + UuidText::format(ai.id) + ":response}}");
    ASSERT_EQ(update.createRecordMappings.size(), 1);
    EXPECT_EQ(update.createRecordMappings[0].targetFieldID, field);
    // The expected text is built with Qt directly to pin the spelling: upper case and no braces
    // around the id itself. readableTemplate in the content checks recognizes only upper-case ids.
    EXPECT_EQ(templateFieldToken(field), "{{field:" + field.toString(QUuid::WithoutBraces).toUpper() + "}}");

    const AutomationTrigger trigger = makeTemplateTrigger(AutomationTriggerKind::recordMatchesConditions, table,
        std::nullopt, { { field, ViewFilterOperation::notEquals, "Done" } });
    EXPECT_TRUE(trigger.isSelected);
    EXPECT_FALSE(trigger.watchedFieldIDs);
    ASSERT_EQ(trigger.conditions.size(), 1);
    EXPECT_EQ(trigger.conditions[0].operation, ViewFilterOperation::notEquals);

    const Automation automation
        = makeTemplateAutomation("Summarize", TemplateAutomationState::disabled, trigger, { ai, update }, 2);
    EXPECT_FALSE(automation.isEnabled);
    // The first step is held twice, once by itself and once at the head of the list, and both
    // copies have to agree.
    EXPECT_EQ(automation.action, ai);
    EXPECT_EQ(automation.actions, QList<AutomationAction>({ ai, update }));
    EXPECT_EQ(automation.order, 2);
    EXPECT_FALSE(automation.schedule);
}

// Two views are made from identical arguments, so whatever differs between them must be generated
// on each call: the ids of the view, its filter and its sort.
TEST(TemplateAutomationParts, ViewsCarryTheirFiltersAndSortsWithFreshIdsAndNothingElse)
{
    const SheetView view = makeTemplateView("Needs follow-up", SheetViewType::grid, TemplateViewDefault::no,
        { { 10, ViewFilterOperation::equals, "true" } }, { { 9, ViewSortDirection::ascending } });
    const SheetView other = makeTemplateView("Needs follow-up", SheetViewType::grid, TemplateViewDefault::no,
        { { 10, ViewFilterOperation::equals, "true" } }, { { 9, ViewSortDirection::ascending } });
    EXPECT_EQ(view.name, "Needs follow-up");
    EXPECT_FALSE(view.isDefault);
    ASSERT_EQ(view.filters.size(), 1);
    EXPECT_EQ(view.filters[0].column, 10);
    EXPECT_EQ(view.filters[0].value, "true");
    ASSERT_EQ(view.sorts.size(), 1);
    EXPECT_EQ(view.sorts[0].column, 9);
    EXPECT_NE(view.id, other.id);
    EXPECT_NE(view.filters[0].id, other.filters[0].id);
    EXPECT_NE(view.sorts[0].id, other.sorts[0].id);
    // From here on the settings that the builder takes no argument for in this test must keep
    // their neutral values, so that a template view doesn't hide, reorder or freeze columns.
    EXPECT_TRUE(view.hiddenColumns.isEmpty() && view.columnOrder.isEmpty() && view.columnWidths.isEmpty());
    EXPECT_EQ(view.frozenColumnCount, 0);
    EXPECT_EQ(view.rowDensity, 1.0);
    EXPECT_EQ(view.kanban, KanbanViewConfiguration {});
    EXPECT_EQ(view.calendar, CalendarViewConfiguration {});
    EXPECT_TRUE(view.createdAt.isValid());
    EXPECT_TRUE(makeTemplateView("All", SheetViewType::grid, TemplateViewDefault::yes).isDefault);
}

// Each build starts again from the declaration, so ids kept between calls, for instance in a
// static table, would appear in both sets.
TEST(TemplateBlueprint, TwoBuildsOfOneDeclarationShareNoIdentifier)
{
    const auto build = [] {
        const TemplateBlueprint blueprint(zavovoz::testing::twoLinkedTables());
        // Column 5 of Tasks is the Hand off button, which gives the button trigger a real field to
        // point to.
        const AutomationTrigger trigger = makeTemplateTrigger(
            AutomationTriggerKind::buttonClick, blueprint.tableID(u"Tasks"), blueprint.fieldID(u"Tasks", 5));
        const AutomationAction step = makeTemplateStep(AutomationActionKind::createRecord, blueprint.tableID(u"Tasks"),
            std::nullopt, {}, { { blueprint.fieldID(u"Tasks", 1), "x" } });
        return assembleTemplateModel("P", blueprint.makeSheets(), 0,
            { makeTemplateAutomation("A", TemplateAutomationState::enabled, trigger, { step }, 0) }, {});
    };
    const QSet<QUuid> first = zavovoz::testing::collectIdentifiers(build().workbook);
    const QSet<QUuid> second = zavovoz::testing::collectIdentifiers(build().workbook);
    // Two empty sets don't intersect either, so the count has to show that ids were collected. Two
    // tables with 31 record slots each give 64 ids, and the eight declared fields bring that to
    // 72, already above 70.
    EXPECT_GT(first.size(), 70);
    EXPECT_FALSE(first.intersects(second));
}

} // namespace
