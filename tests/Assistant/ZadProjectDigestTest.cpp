/*
 * Builds small workbooks in memory, passes them to ZadProjectDigest::digest and checks both halves
 * of the result: the context, which describes tables, fields and automations by readable keys, and
 * the maps, which lead from those keys back to ids and types. The helpers give tables and select
 * options new random ids, so tests compare against ids read from the sheets they built. The first
 * test settles how a name becomes a key and how repeats are told apart; the table test then relies
 * on those rules for its expected keys.
 */
#include "Assistant/ZadProjectDigest.h"
#include "Cloud/CloudJson.h"
#include "Model/ButtonFieldOptions.h"

#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::cloud;

namespace {

// The constructor is implicit so that tests can write a column as { "Name" }, with text as the
// type and no options.
struct Column {
    Column(const char* name, SheetColumnType type = SheetColumnType::text, FieldOptions options = {})
        : name(QString::fromUtf8(name))
        , type(type)
        , options(std::move(options))
    {
    }
    QString name;
    SheetColumnType type;
    FieldOptions options;
};

// Lays the columns out as a sheet with a header row: names go in row 1 and columns count from 1,
// so list index i becomes column i + 1. The 32 rows include the header, which leaves 31 records.
SpreadsheetSheet makeTable(const QString& name, const QList<Column>& columns)
{
    SpreadsheetSheet::CellMap cells;
    QMap<qint64, SheetColumnType> types;
    QMap<qint64, FieldOptions> options;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // An empty name leaves the header cell out altogether, which is the case where the digest
        // has to name the field by its position.
        if (!columns.at(i).name.isEmpty())
            cells.insert(CellAddress(1, i + 1), Cell(columns.at(i).name));
        types.insert(i + 1, columns.at(i).type);
        if (!columns.at(i).options.isEmpty())
            options.insert(i + 1, columns.at(i).options);
    }
    // An empty column list still yields a sheet one column wide.
    return SpreadsheetSheet(QUuid::createUuid(), name, cells, 32, std::max<qsizetype>(columns.size(), 1), {}, types, {},
        {}, options, true, {}, std::nullopt);
}

// Labels are kept as given, blank ones included, because dropping blanks is the digest's work and
// is tested below.
FieldOptions selectOptions(const QStringList& labels)
{
    QList<SelectOption> choices;
    for (const QString& label : labels)
        choices.append(SelectOption(QUuid::createUuid(), label));
    FieldOptions options;
    options.select = SelectFieldOptions(choices);
    return options;
}

// The id need not belong to a table; the test of removed targets passes one that does not.
FieldOptions linkTo(const QUuid& table)
{
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(table, std::nullopt, true, std::nullopt);
    return options;
}

QStringList keysOf(const QList<ZadDigestTable>& tables)
{
    QStringList keys;
    for (const ZadDigestTable& table : tables)
        keys.append(table.key);
    return keys;
}

// Fills both places a step can be held: the actions list and the single action, which copies the
// first step or is newly made when there are no steps. The steps are marked selected. isEnabled
// keeps its default, and a test that needs it on sets it afterwards.
Automation automation(const QString& name, AutomationTriggerKind kind, std::optional<QUuid> table,
    QList<AutomationActionKind> steps, qint64 order, const QDateTime& createdAt, const QUuid& id = QUuid::createUuid())
{
    Automation result;
    result.id = id;
    result.name = name;
    result.trigger.kind = kind;
    result.trigger.tableID = table;
    for (const AutomationActionKind step : steps) {
        AutomationAction action = AutomationAction::make();
        action.kind = step;
        action.isSelected = true;
        result.actions.append(action);
    }
    result.action = result.actions.isEmpty() ? AutomationAction::make() : result.actions.first();
    result.order = order;
    result.createdAt = createdAt;
    result.updatedAt = createdAt;
    return result;
}

} // namespace

TEST(ZadProjectDigest, keySlugs)
{
    struct Case {
        QString text;
        QString key;
    };
    // Letters become lower case, a run of other characters becomes one underscore and the ends are
    // trimmed, so " Leads!! 2024, " gives leads_2024. A leading digit gets the prefix f_. Accented
    // letters stay, whether composed or written with a combining mark, and text with nothing
    // usable gives the fallback.
    for (const Case& c : { Case { "Customer Orders", "customer_orders" }, Case { " Leads!! 2024, ", "leads_2024" },
             Case { "2024 Budget", "f_2024_budget" }, Case { "Café Menü", "café_menü" },
             Case { QString::fromUtf8("Cafe\xCC\x81"), QString::fromUtf8("cafe\xCC\x81") },
             Case { "ÅRSPLAN", "årsplan" }, Case { "?!", "the fallback" }, Case { "a__b", "a_b" } })
        EXPECT_EQ(ZadProjectDigest::keySlug(c.text, "the fallback"), c.key) << c.text.toStdString();

    // The set is both read and extended by uniqueKey, so the calls depend on one another: the
    // second finds tasks taken and gets tasks_2, the third gets tasks_3.
    QSet<QString> used;
    EXPECT_EQ(ZadProjectDigest::uniqueKey("Tasks", "table", used), "tasks");
    EXPECT_EQ(ZadProjectDigest::uniqueKey("tasks", "table", used), "tasks_2");
    EXPECT_EQ(ZadProjectDigest::uniqueKey("Tasks", "table", used), "tasks_3");
    EXPECT_EQ(used.size(), 3);
}

TEST(ZadProjectDigest, describesTablesAndFieldsByKeysWithMapsBack)
{
    // Built before Tasks because the Owner column needs its id, yet placed second in the workbook,
    // so it is the one whose key gets a suffix.
    const SpreadsheetSheet others = makeTable("tasks!", { { "Name" } });
    const QUuid deleted = QUuid::createUuid();
    FieldOptions button;
    button.button = ButtonFieldOptions();
    // Each column stands for one case: a name to trim, blank labels among good ones, names without
    // letters, a missing name, a link that resolves, a button, a link to a removed table, a select
    // with blank labels only and a repeated name.
    const SpreadsheetSheet tasks = makeTable("Tasks",
        { { " Name " }, { "Status", SheetColumnType::singleSelect, selectOptions({ "Open", "", "Done" }) }, { "!!!" },
            { "" }, { "?" }, { "Owner", SheetColumnType::linkedRecord, linkTo(others.id()) },
            { "Run", SheetColumnType::button, button }, { "Gone", SheetColumnType::linkedRecord, linkTo(deleted) },
            { "Empty", SheetColumnType::singleSelect, selectOptions({ "", "" }) }, { "Name" } });
    SpreadsheetSheet third = makeTable("tasks_2", { { "Name" } });
    SpreadsheetSheet quarter = makeTable("1st Quarter", { { "Name" } });
    SpreadsheetSheet unnamed = makeTable("***", { { "Name" } });
    unnamed.setRecordsLoaded(false);
    const Workbook workbook(1, "  My project ", { tasks, others, third, quarter, unnamed }, 0, {}, {});

    const ZadProjectDigestResult digest = ZadProjectDigest::digest(workbook, true);
    const ZadProjectContext& context = digest.context;
    EXPECT_EQ(context.projectName, workbook.name());
    EXPECT_TRUE(context.webhookEnabled);
    EXPECT_TRUE(context.automations.isEmpty());
    // Keys are given out in workbook order. "tasks!" slugs to tasks, which is taken, and becomes
    // tasks_2; the table really named tasks_2 then has to become tasks_2_2. "***" leaves nothing
    // to slug and falls back to table.
    EXPECT_EQ(keysOf(context.tables), QStringList({ "tasks", "tasks_2", "tasks_2_2", "f_1st_quarter", "table" }));
    EXPECT_EQ(digest.maps.tableIDByKey.size(), 5);
    EXPECT_EQ(digest.maps.tableID(QString("tasks_2")), others.id());
    // Lookup takes the key exactly as the digest wrote it, so a different case finds nothing.
    EXPECT_EQ(digest.maps.tableID(QString("Tasks")), std::nullopt);
    EXPECT_EQ(digest.maps.tableID(std::nullopt), std::nullopt);

    const ZadDigestTable& first = context.tables.first();
    EXPECT_EQ(first.name, "Tasks");
    EXPECT_EQ(first.recordCount, 31);
    QStringList fieldKeys;
    QStringList names;
    for (const ZadDigestField& field : first.fields_) {
        fieldKeys.append(field.key);
        names.append(field.name);
    }
    // "!!!" and "?" both fall back to field, and the later one becomes field_2. The column without
    // a header is first named Field 4 after its position and then slugged, so it gets field_4.
    EXPECT_EQ(fieldKeys,
        QStringList({ "name", "status", "field", "field_4", "field_2", "owner", "run", "gone", "empty", "name_2" }));
    EXPECT_EQ(names.mid(0, 5), QStringList({ "Name", "Status", "!!!", "Field 4", "?" }));
    EXPECT_EQ(first.fields_.at(1).options, QStringList({ "Open", "Done" }));
    EXPECT_EQ(first.fields_.at(1).type, "singleSelect");
    // The link leads from the first table to a later one, so table keys have to be settled before
    // the fields are described.
    EXPECT_EQ(first.fields_.at(5).linkedTableKey, "tasks_2");
    EXPECT_EQ(first.fields_.at(6).isButton, true);
    EXPECT_EQ(first.fields_.at(6).type, "button");
    // A link whose target is not in the workbook still appears as a field, but without a target
    // key. Likewise a select with blank labels only reports no options instead of an empty list.
    EXPECT_FALSE(first.fields_.at(7).linkedTableKey);
    EXPECT_FALSE(first.fields_.at(8).options);
    // Only the members that hold something are sent.
    EXPECT_EQ(json::write(first.fields_.at(0)).toObject().keys(), QStringList({ "key", "name", "type" }));
    EXPECT_EQ(json::write(first.fields_.at(6)).toObject().value("isButton"), true);

    // One field name in two tables: one key, kept apart by the composite keys.
    EXPECT_EQ(context.tables.at(1).fields_.first().key, "name");
    EXPECT_EQ(digest.maps.fieldID(QString("tasks"), QString("name")), tasks.fieldIDs().at(0));
    EXPECT_EQ(digest.maps.fieldID(QString("tasks_2"), QString("name")), others.fieldIDs().at(0));
    EXPECT_EQ(digest.maps.fieldID(QString("tasks"), std::nullopt), std::nullopt);
    EXPECT_EQ(digest.maps.fieldTypeByKey.value("tasks.run"), SheetColumnType::button);
    // Ten fields in Tasks and one in each of the four other tables. A map keyed by the field key
    // alone would hold fewer, since name occurs in all five tables.
    EXPECT_EQ(digest.maps.fieldIDByKey.size(), 14);

    // A table whose records are still in the file has no count to report.
    EXPECT_FALSE(context.tables.at(4).recordCount);
    EXPECT_FALSE(json::write(context.tables.at(4)).toObject().contains("recordCount"));

    const ZadProjectDigestResult empty = ZadProjectDigest::digest(Workbook(), false);
    EXPECT_EQ(empty.context.tables.size(), 1); // a workbook always has a table
    EXPECT_FALSE(empty.context.webhookEnabled);
}

TEST(ZadProjectDigest, summarisesAutomationsInTheirOrder)
{
    const SpreadsheetSheet tasks = makeTable("Tasks", { { "Name" } });
    const QDateTime day = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    using T = AutomationTriggerKind;
    using A = AutomationActionKind;
    // These ids settle the tie between two automations with equal order and creation time; the
    // lower one has to come first, although it is added last.
    const QUuid low("{00000000-0000-0000-0000-00000000000a}");
    const QUuid high("{f0000000-0000-0000-0000-000000000000}");
    // Its table id belongs to no table, so the summary names none. It shares order 0 with "First"
    // but is ten seconds younger, which places it second.
    Automation none = automation("Nothing", T::recordUpdated, QUuid::createUuid(), {}, 0, day.addSecs(10));
    Workbook workbook(1, "P", { tasks }, 0, {}, {});
    workbook.setAutomations({
        automation("Third", T::scheduledTime, std::nullopt, { A::useAI }, 1, day),
        automation("Tie high", T::buttonClick, tasks.id(), { A::app }, 2, day, high),
        automation(
            "First", T::recordCreated, tasks.id(), { A::updateField, A::httpRequest, A::showNotification }, 0, day),
        none,
        automation("Tie low", T::fieldChanged, tasks.id(), { A::browseWeb, A::createRecord }, 2, day, low),
    });
    // Index 1 is "Tie high" in the order given above. It ends as automation_5 and must still be
    // the enabled one after sorting.
    workbook.mutableAutomations()[1].isEnabled = true;

    const QList<ZadAutomationSummary> summaries = ZadProjectDigest::digest(workbook, false).context.automations;
    ASSERT_EQ(summaries.size(), 5);
    // Sorted by order, then creation time, then id. An action summary names the first step and
    // counts the others, so three steps read "Update field (+2 more)". The field trigger is given
    // no field by the helper, which shows as "(removed)".
    const QList<ZadAutomationSummary> expected {
        { "automation_1", "First", "Record created in Tasks", "Update field (+2 more)", false },
        { "automation_2", "Nothing", "Record updated", "no actions", false },
        { "automation_3", "Third", "Scheduled time", "Use AI", false },
        { "automation_4", "Tie low", "Field changes (removed) in Tasks", "Browse web (+1 more)", false },
        { "automation_5", "Tie high", "Button clicked in Tasks", "App", true },
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(summaries.at(i).key, expected.at(i).key);
        EXPECT_EQ(summaries.at(i).name, expected.at(i).name);
        EXPECT_EQ(summaries.at(i).triggerSummary, expected.at(i).triggerSummary);
        EXPECT_EQ(summaries.at(i).actionSummary, expected.at(i).actionSummary);
        EXPECT_EQ(summaries.at(i).isEnabled, expected.at(i).isEnabled);
    }

    // A legacy step that is selected counts as the one step.
    Automation legacy = none;
    legacy.action.isSelected = true;
    legacy.action.kind = A::showNotification;
    EXPECT_EQ(ZadProjectDigest::actionSummary(legacy), "Show notification");
}
