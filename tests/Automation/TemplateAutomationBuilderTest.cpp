#include "Automation/TemplateAutomationBuilder.h"

#include "Automation/AutomationEngine.h"
#include "AutomationEngineFixture.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

// A table with a name, a status, a button and a number, and a second table to create into.
class TemplateAutomations : public ::testing::Test {
protected:
    TemplateAutomations()
        : tasks(makeTable(4, { { 3, SheetColumnType::button }, { 4, SheetColumnType::number } }))
        , notes(makeTable(2))
        , workbook(makeWorkbook({ tasks, notes }))
    {
    }

    QUuid field(qint64 column) const { return tasks.fieldIDs().at(column - 1); }
    QList<AutomationConditionRule> doneCondition() const
    {
        return { { QUuid::createUuid(), field(2), ViewFilterOperation::equals, QStringLiteral("Done") } };
    }

    // Every builder once, with tokens of the trigger table where a step takes a template.
    QList<Automation> buildAll() const
    {
        const QString name = fieldToken(field(1));
        return {
            TemplateAutomationBuilder::buttonCreateRecord(QStringLiteral("Create note"), tasks.id(), field(3),
                notes.id(), { { QUuid::createUuid(), notes.fieldIDs().at(0), QStringLiteral("Note for ") + name } }, 0,
                true),
            TemplateAutomationBuilder::buttonAIUpdateField(
                QStringLiteral("Ask"), tasks.id(), field(3), field(2), QStringLiteral("Summarise ") + name, 1, true),
            TemplateAutomationBuilder::conditionNotification(
                QStringLiteral("Notify"), tasks.id(), doneCondition(), name + QStringLiteral(" is done"), 2, false),
            TemplateAutomationBuilder::buttonUpdateField(
                QStringLiteral("Mark"), tasks.id(), field(3), field(2), QStringLiteral("Done"), 3, true),
            TemplateAutomationBuilder::conditionUpdateField(
                QStringLiteral("Score"), tasks.id(), doneCondition(), field(4), QStringLiteral("10"), 4, true),
        };
    }

    SpreadsheetSheet tasks, notes;
    Workbook workbook;
};

TEST_F(TemplateAutomations, EveryBuiltAutomationIsReady)
{
    const AutomationEngine::AppConnectionPredicate none = [](const AutomationAction&) { return false; };
    for (const Automation& automation : buildAll()) {
        SCOPED_TRACE(automation.name.toStdString());
        EXPECT_EQ(AutomationEngine::validate(automation, workbook, none), AutomationValidation::ready());
        EXPECT_TRUE(automation.trigger.isSelected);
        EXPECT_EQ(automation.trigger.tableID, tasks.id());
        EXPECT_FALSE(automation.trigger.watchedFieldIDs);
        EXPECT_FALSE(automation.schedule);
        EXPECT_TRUE(automation.testOutputs.isEmpty());
        EXPECT_EQ(automation.createdAt, automation.updatedAt);
        ASSERT_FALSE(automation.actions.isEmpty());
        EXPECT_EQ(automation.action, automation.actions.first());
        for (const AutomationAction& step : automation.actions) {
            EXPECT_TRUE(step.isSelected);
            EXPECT_EQ(step.aiModelID, u"local-gemma");
            EXPECT_EQ(step.httpMethod, AutomationHTTPMethod::get);
            EXPECT_TRUE(step.httpHeaders.isEmpty() && step.httpQueryParameters.isEmpty());
            EXPECT_TRUE(step.appID.isEmpty() && step.appActionID.isEmpty() && step.appConnectionID.isEmpty());
            EXPECT_TRUE(step.appInputValues.isEmpty());
            EXPECT_FALSE(step.targetRecordLinkFieldID);
        }
    }
}

TEST_F(TemplateAutomations, BuildersSetTheirArgumentsAndShapes)
{
    const QList<Automation> built = buildAll();
    const QList<std::pair<AutomationTriggerKind, QList<AutomationActionKind>>> shapes {
        { AutomationTriggerKind::buttonClick, { AutomationActionKind::createRecord } },
        { AutomationTriggerKind::buttonClick, { AutomationActionKind::useAI, AutomationActionKind::updateField } },
        { AutomationTriggerKind::recordMatchesConditions, { AutomationActionKind::showNotification } },
        { AutomationTriggerKind::buttonClick, { AutomationActionKind::updateField } },
        { AutomationTriggerKind::recordMatchesConditions, { AutomationActionKind::updateField } },
    };
    ASSERT_EQ(built.size(), shapes.size());
    for (qsizetype i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(built.at(i).name.toStdString());
        EXPECT_EQ(built.at(i).order, i);
        EXPECT_EQ(built.at(i).isEnabled, i != 2);
        EXPECT_EQ(built.at(i).trigger.kind, shapes.at(i).first);
        QList<AutomationActionKind> kinds;
        for (const AutomationAction& step : built.at(i).actions)
            kinds.append(step.kind);
        EXPECT_EQ(kinds, shapes.at(i).second);
        if (shapes.at(i).first == AutomationTriggerKind::buttonClick) {
            EXPECT_EQ(built.at(i).trigger.fieldID, field(3));
            EXPECT_TRUE(built.at(i).trigger.conditions.isEmpty());
        } else {
            EXPECT_FALSE(built.at(i).trigger.fieldID);
            ASSERT_EQ(built.at(i).trigger.conditions.size(), 1);
            EXPECT_EQ(built.at(i).trigger.conditions.first().fieldID, field(2));
            EXPECT_EQ(built.at(i).trigger.conditions.first().value, u"Done");
        }
    }
    const AutomationAction& create = built.at(0).action;
    EXPECT_EQ(create.targetTableID, notes.id());
    EXPECT_TRUE(create.valueTemplate.isEmpty());
    EXPECT_EQ(create.createRecordMappings.size(), 1);
    EXPECT_FALSE(built.at(2).action.targetTableID);
    EXPECT_EQ(built.at(3).action.targetTableID, tasks.id());
    EXPECT_EQ(built.at(3).action.targetFieldID, field(2));
    EXPECT_EQ(built.at(4).action.targetFieldID, field(4));
    EXPECT_EQ(built.at(4).action.valueTemplate, u"10");
}

TEST_F(TemplateAutomations, AIUpdateWritesTheAnswerOfItsOwnFirstStep)
{
    const Automation a = TemplateAutomationBuilder::buttonAIUpdateField(
        QStringLiteral("Ask"), tasks.id(), field(3), field(2), QStringLiteral("Prompt"), 0, true);
    const Automation b = TemplateAutomationBuilder::buttonAIUpdateField(
        QStringLiteral("Ask"), tasks.id(), field(3), field(2), QStringLiteral("Prompt"), 0, true);
    ASSERT_EQ(a.actions.size(), 2);
    const AutomationAction& ask = a.actions.at(0);
    const AutomationAction& update = a.actions.at(1);
    EXPECT_EQ(ask.valueTemplate, u"Prompt");
    EXPECT_FALSE(ask.targetTableID);
    EXPECT_EQ(update.targetTableID, tasks.id());
    EXPECT_EQ(update.targetFieldID, field(2));
    EXPECT_EQ(
        update.valueTemplate, QStringLiteral("{{action:") + UuidText::format(ask.id) + QStringLiteral(":response}}"));
    EXPECT_EQ(update.valueTemplate.size(), 56);

    // Fresh identifiers every time, so the tokens differ too.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(ask.id, b.actions.at(0).id);
    EXPECT_NE(update.id, b.actions.at(1).id);
    EXPECT_NE(update.valueTemplate, b.actions.at(1).valueTemplate);
}

} // namespace
