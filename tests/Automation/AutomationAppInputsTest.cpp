// App steps before they reach a connector: the catalogue's lookups and defaults, the inputs
// rendered against the trigger record, the preview lines and errors, and the display text of
// an app's JSON answer.
#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationAppConnectorError.h"
#include "Automation/AutomationAppRegistry.h"

#include "AutomationEngineFixture.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

TEST(AppCatalogue, LookupsAndDefaultsFollowTheResolvedIdentifiers)
{
    EXPECT_EQ(AutomationAppRegistry::app(QStringLiteral(" reddit ")), std::nullopt);
    EXPECT_EQ(AutomationAppRegistry::action({}, {})->id, AutomationAppRegistry::companySearchActionID);
    EXPECT_EQ(AutomationAppRegistry::action(QStringLiteral("quorvane"), QStringLiteral("quorvane.enrichCompany"))
                  ->displayName,
        QStringLiteral("Enrich company (legacy)"));
    EXPECT_EQ(
        AutomationAppRegistry::action(QStringLiteral("reddit"), QStringLiteral("posthog.track_event")), std::nullopt);

    const QList<AutomationAppConnectionKey> keys = AutomationAppRegistry::allConnectionKeys();
    ASSERT_EQ(keys.size(), 9);
    EXPECT_EQ(keys.first(),
        (AutomationAppConnectionKey { QStringLiteral("quorvane"), QStringLiteral("quorvane.companySearch"),
            QStringLiteral("quorvane.default") }));
    QStringList selectable;
    for (const AutomationAppDefinition& app : AutomationAppRegistry::selectableApps())
        selectable.append(app.id);
    EXPECT_EQ(selectable, (QStringList { QStringLiteral("quorvane"), QStringLiteral("reddit") }));

    EXPECT_EQ(AutomationAppRegistry::defaultInputValues(QStringLiteral("elsewhere")).size(), 18);
    EXPECT_TRUE(AutomationAppRegistry::defaultInputValues(
        QStringLiteral("quorvane"), QStringView(u"quorvane.radarSubscriptions"))
                    .isEmpty());
    EXPECT_EQ(AutomationAppRegistry::defaultInputValues(QStringLiteral("posthog"), QStringView(u"posthog.track_event"))
                  .size(),
        6);
    EXPECT_EQ(AutomationAppRegistry::missingConnectionMessage(QStringLiteral("  ")),
        QStringLiteral("Add a Quorvane API key"));
    EXPECT_EQ(AutomationAppRegistry::runSummary(QStringLiteral("nowhere")), QStringLiteral("Ran App"));
    EXPECT_EQ(AutomationAppRegistry::actionDisplayName({}, {}), QStringLiteral("Company search"));
    EXPECT_EQ(
        AutomationAppRegistry::actionDisplayName(QStringLiteral("quorvane"), QStringLiteral("quorvane.enrichCompany")),
        QStringLiteral("Enrich company (legacy)"));
    EXPECT_EQ(AutomationAppRegistry::actionDisplayName(QStringLiteral("reddit"), QStringLiteral("posthog.track_event")),
        QStringLiteral("App action"));
    EXPECT_EQ(AutomationAppInputFieldDefinition::make({}, {}, {}, false, true, false).controlKind,
        AutomationAppInputControlKind::templateTextArea);
    EXPECT_EQ(AutomationAppInputFieldDefinition::make({}, {}, {}, false, false, false).controlKind,
        AutomationAppInputControlKind::templateText);
}

class AppInputs : public ::testing::Test {
protected:
    AppInputs()
        : table(makeTable(2, {}, { { QStringLiteral("Ada"), QStringLiteral("  sweden \n") } }, true, 4))
        , workbook(makeWorkbook({ table }))
        , definition(*AutomationAppRegistry::action(QStringLiteral("reddit"), {}))
    {
        step.appID = QStringLiteral("reddit");
    }

    QHash<QString, QString> render() const
    {
        const AutomationRunTrigger trigger = AutomationRunTrigger::make(
            AutomationRunEventKind::recordUpdated, table.id(), std::nullopt, std::nullopt, {}, recordID, 0);
        return AutomationAppRegistry::renderedInputValues(step, definition, trigger, {}, {}, workbook);
    }

    SpreadsheetSheet table;
    Workbook workbook;
    AutomationAppActionDefinition definition;
    AutomationAction step;
    QUuid recordID = table.recordIDs().at(0);
};

TEST_F(AppInputs, InputsRenderFromTheTriggerRecordTrimmedAndBlankOnesLeftOut)
{
    step.appInputValues = { { QStringLiteral("query"), fieldToken(table.fieldIDs().at(0)) + QStringLiteral(" news") },
        { QStringLiteral("subreddit"), fieldToken(table.fieldIDs().at(1)) },
        { QStringLiteral("sort"), QStringLiteral(" \n ") }, { QStringLiteral("unknown"), QStringLiteral("kept out") } };

    const QHash<QString, QString> values = render();

    EXPECT_EQ(values,
        (QHash<QString, QString> { { QStringLiteral("query"), QStringLiteral("Ada news") },
            { QStringLiteral("subreddit"), QStringLiteral("sweden") } }));
}

TEST_F(AppInputs, MissingRecordOrBlankRequiredInputStopsTheStep)
{
    step.appInputValues = { { QStringLiteral("query"), QStringLiteral("   ") } };
    try {
        render();
        FAIL() << "a blank required input rendered";
    } catch (const AutomationAppConnectorError& error) {
        EXPECT_EQ(error,
            AutomationAppConnectorError(
                AutomationAppConnectorError::Kind::missingRequiredInput, QStringLiteral("Query")));
        EXPECT_EQ(error.description(), QStringLiteral("Enter Query"));
    }
    recordID = QUuid::createUuid();
    definition.inputFields.clear();
    try {
        render();
        FAIL() << "rendered without a trigger record";
    } catch (const AutomationAppConnectorError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("Choose a record to test"));
    }
}

TEST(AppPreviews, PreviewLinesShowEmptyMainInputsAndHideEmptyAdvancedOnes)
{
    const AutomationAppInputFieldDefinition main
        = AutomationAppInputFieldDefinition::make(QStringLiteral("q"), QStringLiteral("Query"), {}, true, true, false);
    AutomationAppInputFieldDefinition advanced = main;
    advanced.isAdvanced = true;
    const QHash<QString, QString> blank { { QStringLiteral("q"), QStringLiteral(" \n ") } };
    EXPECT_EQ(AutomationAppConnector::previewLine(main, blank), QStringLiteral("Query: (empty)"));
    EXPECT_EQ(AutomationAppConnector::previewLine(advanced, blank), std::nullopt);
    EXPECT_EQ(AutomationAppConnector::previewLine(advanced, { { QStringLiteral("q"), QStringLiteral(" x ") } }),
        QStringLiteral("Query: x"));
}

TEST(AppResponses, AnswersShowAsSortedJsonOrTheirSingleValue)
{
    const struct {
        const char* text;
        std::optional<QString> shown;
    } cases[] = {
        { "  {\"b\": 1, \"a\": [true, null]}  ",
            QStringLiteral("{\n    \"a\": [\n        true,\n        null\n    ],\n    \"b\": 1\n}") },
        { "true", QStringLiteral("true") },
        { "42", QStringLiteral("42") },
        { "3.5", QStringLiteral("3.5") },
        { R"("say \"hi\" \\ now")", QStringLiteral(R"("say \"hi\" \\ now")") },
        { "not json", std::nullopt },
        { "1, 2", std::nullopt },
        { "   ", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AutomationAppRegistry::prettyResponseText(QString::fromUtf8(c.text)), c.shown);
    }
}

} // namespace
