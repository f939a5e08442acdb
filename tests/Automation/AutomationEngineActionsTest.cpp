#include "Automation/AutomationEngine.h"

#include "AutomationEngineFixture.h"
#include "Model/SelectCellText.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

// A table of every writable field type after a "Name" column, with one record "Ada" whose
// other cells start as "old" (the file cell holds an attachment's name).
class EngineSteps : public ::testing::Test {
protected:
    static constexpr qint64 kName = 1;

    EngineSteps()
    {
        QMap<qint64, SheetColumnType> types;
        QStringList first { QStringLiteral("Ada") };
        for (qsizetype i = 0; i < kTypes.size(); ++i) {
            types.insert(i + 2, kTypes.at(i));
            first.append(QStringLiteral("old"));
        }
        table = makeTable(kTypes.size() + 1, types, { first, { QStringLiteral("Bob") } }, true, 5);
        QList<SelectOption> options { SelectOption(QUuid::createUuid(), QStringLiteral("Open")) };
        for (const SheetColumnType type : { SheetColumnType::singleSelect, SheetColumnType::multiSelect })
            SelectCellText::writeOptions(table, columnOf(type), options);
        workbook = makeWorkbook({ table });
        event = AutomationRunTrigger::make(AutomationRunEventKind::buttonClick, table.id(), std::nullopt, std::nullopt,
            std::nullopt, table.recordIDs().at(0), 0);
    }

    static qint64 columnOf(SheetColumnType type) { return kTypes.indexOf(type) + 2; }
    QUuid field(qint64 column) const { return table.fieldIDs().at(column - 1); }
    const SpreadsheetSheet& written() const { return workbook.sheets().at(0); }

    Automation updating(qint64 column, const QString& valueTemplate) const
    {
        AutomationAction step = makeStep(AutomationActionKind::updateField);
        step.targetFieldID = field(column);
        step.valueTemplate = valueTemplate;
        return makeAutomation(makeTrigger(AutomationTriggerKind::buttonClick, table.id()), { step });
    }

    AutomationActionExecutionResult perform(const Automation& automation)
    {
        return engine.performAction(automation, event, workbook, context, index);
    }

    // The computed value of the first record's cell in the column of the written table.
    std::optional<QString> computed(qint64 column) const
    {
        const Cell* cell = written().cells().cell(CellAddress(2, column));
        return cell ? cell->computedValue() : std::nullopt;
    }

    inline static const QList<SheetColumnType> kTypes { SheetColumnType::text, SheetColumnType::number,
        SheetColumnType::date, SheetColumnType::email, SheetColumnType::url, SheetColumnType::boolean,
        SheetColumnType::singleSelect, SheetColumnType::multiSelect, SheetColumnType::formula, SheetColumnType::file };

    SpreadsheetSheet table;
    Workbook workbook;
    AutomationRunTrigger event;
    AutomationEngine engine;
    AutomationRunContext context;
    AutomationWorkbookIndex index;
};

constexpr const char* kNumbersOnly = "Number fields only accept numbers";
constexpr const char* kFileRefused = "File fields can't be set by an automation. Use the file picker to attach files.";

TEST_F(EngineSteps, UpdateFieldFitsTheValueToEveryFieldTypeAsTheGridDoes)
{
    struct Case {
        SheetColumnType type;
        const char* value;
        const char* message;
        std::optional<QString> stored; // none: the cell is removed
    };
    const QString old = QStringLiteral("old");
    const QList<Case> cases {
        { SheetColumnType::text, "hello", "Updated field", QStringLiteral("hello") },
        { SheetColumnType::text, "", "Updated field", std::nullopt },
        { SheetColumnType::number, " 12.50 ", "Updated field", QStringLiteral("12.50") },
        { SheetColumnType::number, "1e3", "Updated field", QStringLiteral("1e3") },
        { SheetColumnType::number, "twelve", kNumbersOnly, old },
        { SheetColumnType::number, "inf", kNumbersOnly, old },
        { SheetColumnType::number, "", "Updated field", std::nullopt },
        { SheetColumnType::number, "  ", "Updated field", std::nullopt },
        { SheetColumnType::date, "2024-03-05", "Updated field", QStringLiteral("2024-03-05") },
        { SheetColumnType::date, "next week", "Updated field", QStringLiteral("next week") },
        { SheetColumnType::date, "", "Updated field", std::nullopt },
        { SheetColumnType::email, "ada@example.com", "Updated field", QStringLiteral("ada@example.com") },
        { SheetColumnType::email, "not an address", "Updated field", QStringLiteral("not an address") },
        { SheetColumnType::email, "", "Updated field", std::nullopt },
        { SheetColumnType::url, "https://example.com", "Updated field", QStringLiteral("https://example.com") },
        { SheetColumnType::url, "", "Updated field", std::nullopt },
        { SheetColumnType::boolean, "yes", "Updated field", QStringLiteral("yes") },
        { SheetColumnType::boolean, "maybe", "Updated field", QStringLiteral("maybe") },
        { SheetColumnType::boolean, "", "Updated field", std::nullopt },
        { SheetColumnType::singleSelect, " open ", "Updated field", QStringLiteral(" open ") },
        { SheetColumnType::singleSelect, "Done, Open", "Updated field", QStringLiteral("Done, Open") },
        { SheetColumnType::singleSelect, "", "Updated field", std::nullopt },
        { SheetColumnType::multiSelect, "open, New,open", "Updated field", QStringLiteral("open, New,open") },
        { SheetColumnType::multiSelect, "", "Updated field", std::nullopt },
        { SheetColumnType::formula, "=1+2", "Updated field", QStringLiteral("=1+2") },
        { SheetColumnType::formula, "", "Updated field", std::nullopt },
        { SheetColumnType::file, "report.pdf", kFileRefused, old },
        { SheetColumnType::file, "", kFileRefused, old },
    };
    const SpreadsheetSheet original = table;
    for (const Case& c : cases) {
        SCOPED_TRACE((rawValue(c.type) + QStringLiteral(": '") + QString::fromUtf8(c.value) + u'\'').toStdString());
        workbook = makeWorkbook({ original });
        index = AutomationWorkbookIndex();
        const qint64 column = columnOf(c.type);
        const AutomationActionExecutionResult result = perform(updating(column, QString::fromUtf8(c.value)));
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        EXPECT_EQ(rawAt(written(), 2, column), c.stored);
        EXPECT_EQ(result.applied, result.message == u"Updated field");
        if (result.applied) {
            EXPECT_EQ(result.targetRecordID, table.recordIDs().at(0));
            EXPECT_EQ(result.renderedValue, c.stored.value_or(QString()));
            ASSERT_TRUE(result.actionOutput);
            EXPECT_EQ(result.actionOutput->value, c.stored.value_or(QString()));
        } else {
            EXPECT_FALSE(result.renderedValue);
            EXPECT_FALSE(result.actionOutput);
            EXPECT_EQ(written(), original);
        }
        EXPECT_TRUE(result.triggeredEvents.isEmpty());
    }
}

TEST_F(EngineSteps, EmptyValueClearsANumberField)
{
    const qint64 number = columnOf(SheetColumnType::number);
    workbook.mutableSheets()[0].mutableCells().insert(CellAddress(2, number), Cell::fromRawValue(QStringLiteral("42")));
    const QUuid earlier = QUuid::createUuid();
    context.setOutput(QString(), earlier);
    const AutomationActionExecutionResult result = perform(updating(number, outputToken(earlier)));
    EXPECT_EQ(result.message, u"Updated field");
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(result.renderedValue, QString());
    EXPECT_FALSE(rawAt(written(), 2, number));
}

TEST_F(EngineSteps, SelectValueIsWrittenAsRenderedWithoutNewOptions)
{
    const qint64 column = columnOf(SheetColumnType::multiSelect);
    ASSERT_TRUE(perform(updating(column, QStringLiteral("Open, Blocked"))).applied);
    EXPECT_EQ(rawAt(written(), 2, column), QStringLiteral("Open, Blocked"));
    const QList<SelectOption> options = SelectCellText::storedOptions(written(), column);
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options.at(0).label, u"Open");
}

TEST_F(EngineSteps, WrittenFormulaIsRecalculatedWithTheTable)
{
    const qint64 text = columnOf(SheetColumnType::text);
    const AutomationActionExecutionResult result = perform(updating(text, QStringLiteral("=2*21")));
    ASSERT_TRUE(result.applied);
    const Cell* cell = written().cells().cell(CellAddress(2, text));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->type, CellType::formula);
    EXPECT_EQ(cell->computedValue(), QStringLiteral("42"));
}

// Steps of one run share the index, which remembers a table without formulas; a formula
// that arrives by a step or from outside must still be recomputed by every later write.
TEST_F(EngineSteps, WritesAfterAFormulaArrivesRecalculateIt)
{
    const qint64 text = columnOf(SheetColumnType::text);
    const qint64 number = columnOf(SheetColumnType::number);
    const qint64 email = columnOf(SheetColumnType::email);
    ASSERT_TRUE(perform(updating(number, QStringLiteral("3"))).applied);
    ASSERT_TRUE(perform(updating(text, QStringLiteral("=C2*2"))).applied);
    EXPECT_EQ(computed(text), QStringLiteral("6"));
    ASSERT_TRUE(perform(updating(number, QStringLiteral("5"))).applied);
    EXPECT_EQ(computed(text), QStringLiteral("10"));

    ASSERT_TRUE(perform(updating(text, QStringLiteral("plain"))).applied);
    ASSERT_TRUE(perform(updating(number, QStringLiteral("1"))).applied);
    workbook.mutableSheets()[0].mutableCells().insert(
        CellAddress(2, email), Cell::fromRawValue(QStringLiteral("=C2+1")));
    ASSERT_TRUE(perform(updating(number, QStringLiteral("7"))).applied);
    EXPECT_EQ(computed(email), QStringLiteral("8"));
}

// A run over the content the one before it left (a pass's next chunk) knows it has no
// formula without looking; a formula that arrives between the runs is still recomputed.
TEST_F(EngineSteps, ALaterRunRecalculatesAFormulaThatArrivedBetweenRuns)
{
    const qint64 number = columnOf(SheetColumnType::number);
    const qint64 email = columnOf(SheetColumnType::email);
    ASSERT_TRUE(perform(updating(number, QStringLiteral("1"))).applied);
    index = AutomationWorkbookIndex();
    ASSERT_TRUE(perform(updating(number, QStringLiteral("2"))).applied);
    EXPECT_EQ(rawAt(written(), 2, number), QStringLiteral("2"));
    workbook.mutableSheets()[0].mutableCells().insert(
        CellAddress(2, email), Cell::fromRawValue(QStringLiteral("=C2+1")));
    index = AutomationWorkbookIndex();
    ASSERT_TRUE(perform(updating(number, QStringLiteral("7"))).applied);
    EXPECT_EQ(computed(email), QStringLiteral("8"));
    index = AutomationWorkbookIndex();
    ASSERT_TRUE(perform(updating(number, QStringLiteral("9"))).applied);
    EXPECT_EQ(computed(email), QStringLiteral("10"));
}

TEST_F(EngineSteps, UpdateFieldRendersTheTriggerRecordAndEarlierOutputs)
{
    const QUuid earlier = QUuid::createUuid();
    context.setOutput(QStringLiteral("from AI"), earlier);
    const qint64 text = columnOf(SheetColumnType::text);
    const AutomationActionExecutionResult result
        = perform(updating(text, fieldToken(field(kName)) + QStringLiteral(": ") + outputToken(earlier)));
    EXPECT_EQ(result.message, u"Updated field");
    EXPECT_EQ(rawAt(written(), 2, text), QStringLiteral("Ada: from AI"));
}

TEST_F(EngineSteps, StepWithoutItsTriggerRecordOrTargetNeedsSetup)
{
    const qint64 text = columnOf(SheetColumnType::text);
    Automation automation = updating(text, QStringLiteral("x"));
    event.recordID = QUuid::createUuid();
    EXPECT_EQ(perform(automation).message, u"Needs setup");

    event.recordID = table.recordIDs().at(0);
    automation.action.targetFieldID = QUuid::createUuid();
    EXPECT_EQ(perform(automation).message, u"Needs setup");
    EXPECT_EQ(written(), table);
}

TEST_F(EngineSteps, UpdateFieldReachesAnotherTableThroughOneLinkedRecord)
{
    const SpreadsheetSheet target = makeTable(2, {}, { { "T1" }, { "T2" } });
    workbook = makeWorkbook({ table, target });
    QList<QUuid> linked;
    engine.linkedRecordTargetResolver = [&](const QUuid& record, const QUuid& link) {
        EXPECT_EQ(record, event.recordID);
        EXPECT_EQ(link, field(kName));
        return linked;
    };
    AutomationAction step = makeStep(AutomationActionKind::updateField);
    step.targetTableID = target.id();
    step.targetFieldID = target.fieldIDs().at(1);
    step.targetRecordLinkFieldID = field(kName);
    step.valueTemplate = QStringLiteral("linked");
    const Automation automation = makeAutomation(makeTrigger(AutomationTriggerKind::buttonClick, table.id()), { step });

    struct Case {
        const char* name;
        QList<QUuid> links;
        const char* message;
    };
    const QList<Case> cases {
        { "two records", { target.recordIDs().at(0), target.recordIDs().at(1) }, "Needs setup" },
        { "none", {}, "Needs setup" },
        { "one unknown", { QUuid::createUuid() }, "Needs setup" },
        { "one known among unknown", { QUuid::createUuid(), target.recordIDs().at(1) }, "Updated field" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        linked = c.links;
        const AutomationActionExecutionResult result = perform(automation);
        EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        if (result.applied) {
            EXPECT_EQ(result.targetRecordID, target.recordIDs().at(1));
        }
    }
    EXPECT_EQ(rawAt(workbook.sheets().at(1), 2, 2), QStringLiteral("linked"));
    EXPECT_FALSE(rawAt(workbook.sheets().at(1), 1, 2));

    engine.linkedRecordTargetResolver = nullptr;
    EXPECT_EQ(perform(automation).message, u"Needs setup");
}

class EngineCreateRecord : public ::testing::Test {
protected:
    EngineCreateRecord()
    {
        source = makeTable(2, {}, { { "Ada", "7" } });
        target = makeTable(3, { { 2, SheetColumnType::number }, { 3, SheetColumnType::file } },
            { { "one" }, { "two" }, { "" }, { "four" } }, false, 4);
        workbook = makeWorkbook({ source, target });
        event = AutomationRunTrigger::make(AutomationRunEventKind::recordUpdated, source.id(), std::nullopt,
            std::nullopt, std::nullopt, source.recordIDs().at(0), 1);
    }

    Automation creating(const QList<std::pair<std::optional<QUuid>, QString>>& mappings,
        AutomationTriggerKind kind = AutomationTriggerKind::recordUpdated)
    {
        AutomationAction step = makeStep(AutomationActionKind::createRecord);
        step.targetTableID = target.id();
        for (const auto& [fieldID, value] : mappings)
            step.createRecordMappings.append({ QUuid::createUuid(), fieldID, value });
        return makeAutomation(makeTrigger(kind, source.id()), { step });
    }

    AutomationActionExecutionResult perform(const Automation& automation)
    {
        return engine.performAction(automation, event, workbook, context, index);
    }

    QUuid field(qint64 column) const { return target.fieldIDs().at(column - 1); }
    const SpreadsheetSheet& created() const { return workbook.sheets().at(1); }

    SpreadsheetSheet source, target;
    Workbook workbook;
    AutomationRunTrigger event;
    AutomationEngine engine;
    AutomationRunContext context;
    AutomationWorkbookIndex index;
};

TEST_F(EngineCreateRecord, FillsTheFirstBlankRecordAndRaisesItsEvent)
{
    const Automation automation = creating({ { field(1), QStringLiteral("For ") + fieldToken(source.fieldIDs().at(0)) },
        { field(2), fieldToken(source.fieldIDs().at(1)) }, { field(3), QStringLiteral("skipped.pdf") } });
    const AutomationActionExecutionResult result = perform(automation);
    ASSERT_EQ(result.message, u"Created record");
    EXPECT_TRUE(result.applied);
    EXPECT_EQ(result.createdRecordID, target.recordIDs().at(2));
    EXPECT_FALSE(result.targetRecordID);
    EXPECT_FALSE(result.renderedValue);
    ASSERT_TRUE(result.actionOutput);
    EXPECT_EQ(result.actionOutput->value, UuidText::format(target.recordIDs().at(2)));
    EXPECT_EQ(rawAt(created(), 3, 1), QStringLiteral("For Ada"));
    EXPECT_EQ(rawAt(created(), 3, 2), QStringLiteral("7"));
    EXPECT_FALSE(rawAt(created(), 3, 3));
    EXPECT_EQ(created().rowCountHint(), 4);

    ASSERT_EQ(result.triggeredEvents.size(), 1);
    const AutomationRunTrigger& raised = result.triggeredEvents.first();
    EXPECT_EQ(raised.eventKind, AutomationRunEventKind::recordCreated);
    EXPECT_EQ(raised.tableID, target.id());
    EXPECT_EQ(raised.recordID, target.recordIDs().at(2));
    EXPECT_EQ(raised.depth, 2);
    EXPECT_EQ(raised.sourceAutomationID, automation.id);
    EXPECT_TRUE(raised.changedFieldIDs.isEmpty());
    EXPECT_FALSE(raised.fieldID);

    // The next one goes after the last row and is a new record.
    const AutomationActionExecutionResult next = perform(automation);
    ASSERT_TRUE(next.applied);
    EXPECT_EQ(created().rowCountHint(), 5);
    EXPECT_EQ(created().recordIDs().size(), 5);
    EXPECT_EQ(next.createdRecordID, created().recordIDs().at(4));
    EXPECT_EQ(rawAt(created(), 5, 1), QStringLiteral("For Ada"));
}

TEST_F(EngineCreateRecord, EmptyNumberMappingLeavesTheFieldEmpty)
{
    const AutomationActionExecutionResult result
        = perform(creating({ { field(1), QStringLiteral("new") }, { field(2), QStringLiteral(" ") } }));
    ASSERT_EQ(result.message, u"Created record");
    EXPECT_EQ(rawAt(created(), 3, 1), QStringLiteral("new"));
    EXPECT_FALSE(rawAt(created(), 3, 2));
}

TEST_F(EngineCreateRecord, RefusedMappingWritesNothing)
{
    struct Case {
        const char* name;
        QList<std::pair<std::optional<QUuid>, QString>> mappings;
        const char* message;
    };
    const QList<Case> cases {
        { "field not in the table",
            { { field(1), QStringLiteral("ok") }, { QUuid::createUuid(), QStringLiteral("x") } }, "Needs setup" },
        { "no field", { { field(1), QStringLiteral("ok") }, { std::nullopt, QStringLiteral("x") } }, "Needs setup" },
        { "not a number", { { field(1), QStringLiteral("ok") }, { field(2), QStringLiteral("seven") } }, kNumbersOnly },
        { "field of no trigger record", { { field(1), fieldToken(source.fieldIDs().at(0)) } }, "Needs setup" },
        { "missing output", { { field(1), outputMemberToken(QUuid::createUuid(), "a") } }, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workbook = makeWorkbook({ source, target });
        index = AutomationWorkbookIndex();
        if (QByteArrayView(c.name) == "field of no trigger record")
            event.recordID = QUuid::createUuid();
        const AutomationActionExecutionResult result = perform(creating(c.mappings));
        event.recordID = source.recordIDs().at(0);
        EXPECT_FALSE(result.applied);
        if (c.message) {
            EXPECT_EQ(result.message, QString::fromUtf8(c.message));
        } else {
            EXPECT_FALSE(result.message.isEmpty());
        }
        EXPECT_FALSE(result.createdRecordID);
        EXPECT_TRUE(result.triggeredEvents.isEmpty());
        EXPECT_EQ(created(), target);
    }
}

TEST_F(EngineCreateRecord, AfterAWebhookRendersWithoutATriggerRecord)
{
    // A webhook names no record of the project: its table and record are fresh identifiers.
    event = AutomationRunTrigger::make(AutomationRunEventKind::webhookReceived, QUuid::createUuid(), std::nullopt,
        std::nullopt, std::nullopt, QUuid::createUuid(), 0);
    context.setTriggerOutput(QStringLiteral("{\"name\":\"Hook\"}"), AutomationTriggerOutputSource::webhookPayload);
    const Automation automation
        = creating({ { field(1), payloadMemberToken("name") }, { field(2), QStringLiteral("3") } },
            AutomationTriggerKind::webhookReceived);
    const AutomationActionExecutionResult result = perform(automation);
    ASSERT_EQ(result.message, u"Created record");
    EXPECT_EQ(rawAt(created(), 3, 1), QStringLiteral("Hook"));
    EXPECT_EQ(rawAt(created(), 3, 2), QStringLiteral("3"));

    // Field tokens have no record to read.
    const AutomationActionExecutionResult fields = perform(
        creating({ { field(1), fieldToken(source.fieldIDs().at(0)) } }, AutomationTriggerKind::webhookReceived));
    EXPECT_EQ(fields.message, u"Trigger record fields are not available");
}

TEST_F(EngineSteps, UpdateFieldAfterAWebhookWritesItsExplicitTarget)
{
    const SpreadsheetSheet target = makeTable(2, { { 2, SheetColumnType::number } }, { { "first" }, { "second" } });
    workbook = makeWorkbook({ table, target });
    event = AutomationRunTrigger::make(AutomationRunEventKind::webhookReceived, QUuid::createUuid(), std::nullopt,
        std::nullopt, std::nullopt, QUuid::createUuid(), 0);
    context.setTriggerOutput(QStringLiteral("{\"count\":5}"), AutomationTriggerOutputSource::webhookPayload);
    AutomationAction step = makeStep(AutomationActionKind::updateField);
    step.targetTableID = target.id();
    step.targetFieldID = target.fieldIDs().at(1);
    step.valueTemplate = payloadMemberToken("count");
    Automation automation = makeAutomation(makeTrigger(AutomationTriggerKind::webhookReceived), { step });

    // No record of the table started the run: the first record is the target.
    AutomationActionExecutionResult result = perform(automation);
    ASSERT_EQ(result.message, u"Updated field");
    EXPECT_EQ(result.targetRecordID, target.recordIDs().at(0));
    EXPECT_EQ(rawAt(workbook.sheets().at(1), 1, 2), QStringLiteral("5"));

    // An event that names one of its records writes that record.
    event.recordID = target.recordIDs().at(1);
    result = perform(automation);
    ASSERT_EQ(result.message, u"Updated field");
    EXPECT_EQ(rawAt(workbook.sheets().at(1), 2, 2), QStringLiteral("5"));

    automation.action.valueTemplate = fieldToken(table.fieldIDs().at(0));
    EXPECT_EQ(perform(automation).message, u"Trigger record fields are not available");
    automation.action.targetTableID = std::nullopt;
    EXPECT_EQ(perform(automation).message, u"Needs setup");
}

TEST_F(EngineSteps, NotificationShowsTheTrimmedTextOnlyWhenThereIsOne)
{
    QStringList shown;
    engine.notificationHandler = [&](const QString& text) { shown.append(text); };
    AutomationAction step = makeStep(AutomationActionKind::showNotification);
    step.valueTemplate = QStringLiteral("  Hello ") + fieldToken(field(kName)) + QStringLiteral(" \n");
    Automation automation = makeAutomation(makeTrigger(AutomationTriggerKind::buttonClick, table.id()), { step });

    AutomationActionExecutionResult result = perform(automation);
    EXPECT_EQ(result.message, u"Showed notification");
    EXPECT_EQ(result.renderedValue, QStringLiteral("Hello Ada"));
    ASSERT_TRUE(result.actionOutput);
    EXPECT_EQ(result.actionOutput->value, QStringLiteral("Hello Ada"));

    automation.action.valueTemplate = QStringLiteral(" \n ");
    EXPECT_EQ(perform(automation).message, u"Needs setup");

    // Without a known record a plain message still shows; a field token cannot render.
    event.recordID = QUuid::createUuid();
    automation.action.valueTemplate = QStringLiteral("Plain");
    EXPECT_EQ(perform(automation).message, u"Showed notification");
    automation.action.valueTemplate = fieldToken(field(kName));
    EXPECT_EQ(perform(automation).message, u"Trigger record fields are not available");
    EXPECT_EQ(shown, (QStringList { QStringLiteral("Hello Ada"), QStringLiteral("Plain") }));
    EXPECT_EQ(written(), table);
}

TEST_F(EngineSteps, StepsThatRunOutsideTheWorkbookAreRefusedUnchanged)
{
    const QList<std::pair<AutomationActionKind, const char*>> cases {
        { AutomationActionKind::app, "App action runs in the app" },
        { AutomationActionKind::httpRequest, "HTTP request runs in the app" },
        { AutomationActionKind::browseWeb, "Browse web is no longer available" },
        { AutomationActionKind::useAI, "Use AI runs in the app" },
    };
    for (const auto& [kind, message] : cases) {
        SCOPED_TRACE(message);
        AutomationAction step = makeStep(kind);
        step.valueTemplate = QStringLiteral("https://example.com");
        const AutomationActionExecutionResult result
            = perform(makeAutomation(makeTrigger(AutomationTriggerKind::buttonClick, table.id()), { step }));
        EXPECT_EQ(result, AutomationActionExecutionResult::refused(QString::fromUtf8(message)));
        EXPECT_EQ(written(), table);
    }
}

} // namespace
