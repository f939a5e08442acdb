// The run history sheet: on a real store and project file it lists the runs an edit recorded
// and marks them seen, also again when the automation queue goes idle; with a scripted store it
// shows a webhook automation's latest request while no run is recorded and keeps Refresh off
// while the webhook is fetched; the texts of a row follow the recorded run.
#include "FormScreens.h"
#include "StoreFixture.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "AutomationEditor/AutomationDateTimeText.h"
#include "AutomationEditor/AutomationRunHistorySheet.h"
#include "AutomationEditor/StoreAutomationRunHistorySource.h"
#include "DesignSystem/SheetButton.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "TestSupport/ScopedTimeZone.h"

#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QTest>

namespace zavovoz::testing {
namespace {

using Row = AutomationRunHistoryRow;

class RunHistoryStoreTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
    }
};

TEST_F(RunHistoryStoreTest, TheSheetListsTheRecordedRunsAndMarksThemSeen)
{
    SpreadsheetSheet tasks = typedTable(QStringLiteral("Tasks"),
        { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text } });
    tasks.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
    tasks.ensureStableIdentifiers();
    AutomationAction step = AutomationAction::make();
    step.kind = AutomationActionKind::updateField;
    step.isSelected = true;
    step.targetFieldID = tasks.fieldID(2);
    step.valueTemplate = QStringLiteral("renamed to ") + AutomationTemplateRenderer::fieldToken(*tasks.fieldID(1));
    Automation automation;
    automation.id = QUuid::createUuid();
    automation.name = QStringLiteral("Mark renames");
    automation.isEnabled = true;
    automation.trigger.kind = AutomationTriggerKind::recordUpdated;
    automation.trigger.tableID = tasks.id();
    automation.trigger.isSelected = true;
    automation.trigger.watchedFieldIDs = QList<QUuid> { *tasks.fieldID(1) };
    automation.actions = { step };
    automation.action = step;
    openLoaded(repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks }, 0, { automation }, {})));

    StoreAutomationRunHistorySource source(*store);
    int dismissed = 0;
    AutomationRunHistorySheet sheet(source, automation.id, [&] { ++dismissed; });
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_TRUE(sheet.runs().isEmpty());
    EXPECT_EQ(sheet.subtitleLabel()->text(), QStringLiteral("No runs recorded"));
    ASSERT_NE(sheet.emptyDescription(), nullptr);
    EXPECT_EQ(sheet.emptyDescription()->text(), QStringLiteral("Runs appear here after this automation runs."));
    EXPECT_EQ(sheet.latestRequest(), nullptr);
    EXPECT_TRUE(sheet.refreshButton()->isEnabled());
    for (const QImage& image : grabInBothAppearances(sheet, QStringLiteral("run-history-empty"), { sheet.size() }))
        EXPECT_FALSE(image.isNull());

    store->editing().setCellValue(QStringLiteral("Ann"), ViewCell(2, 1));
    ASSERT_TRUE(waitUntil(
        [&] { return store->automationRuntime().latestAutomationRunDates().contains(automation.id); }, 30000));
    EXPECT_FALSE(store->automationRuntime().automationRunHistorySeenDates().contains(automation.id));
    QTest::mouseClick(sheet.refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil(
        [&] {
            sheet.reload();
            return sheet.runs().size() == 1;
        },
        30000));
    EXPECT_EQ(sheet.subtitleLabel()->text(), QStringLiteral("Showing the latest run"));
    ASSERT_EQ(sheet.rows().size(), 1);
    const QStringList texts = sheet.rows().first()->texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Succeeded")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Update field")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Set value: renamed to Ann"))) << texts.join(u'|').toStdString();
    EXPECT_EQ(sheet.emptyDescription(), nullptr);
    EXPECT_EQ(store->automationRuntime().automationRunHistorySeenDates().value(automation.id),
        store->automationRuntime().latestAutomationRunDates().value(automation.id));
    for (const QImage& image : grabInBothAppearances(sheet, QStringLiteral("run-history-runs"), { sheet.size() }))
        EXPECT_FALSE(image.isNull());

    // The queue going idle reads the runs again and marks them seen again.
    store->automationRuntime().setAutomationRunHistorySeenDates({});
    store->automationRuntime().setAutomationQueueProgress(AutomationQueueProgressState { 1, 0, 0, 0 });
    EXPECT_TRUE(store->automationRuntime().automationRunHistorySeenDates().isEmpty());
    store->automationRuntime().setAutomationQueueProgress(std::nullopt);
    EXPECT_TRUE(store->automationRuntime().automationRunHistorySeenDates().contains(automation.id));

    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(dismissed, 1);
    QTest::mouseClick(sheet.closeButton(), Qt::LeftButton);
    EXPECT_EQ(dismissed, 2);
}

// A webhook automation as its store shows it: no runs, and the webhook the test sets.
class ScriptedRunHistorySource : public AutomationRunHistorySource {
public:
    std::optional<AutomationTriggerKind> automationTriggerKind(const QUuid& id) override
    {
        return id == automationID ? std::optional(AutomationTriggerKind::webhookReceived) : std::nullopt;
    }
    QList<AutomationRunLogItem> automationRunLog(const QUuid&, qint64 limit) override
    {
        limits.append(limit);
        return runs;
    }
    void markAutomationRunHistorySeen(const QUuid& id) override { seen.append(id); }
    void loadAutomationWebhook(const QUuid& id) override
    {
        fetches.append(id);
        loading = true;
        announceWebhooks();
    }
    std::optional<cloud::ZavovozCloudAutomationWebhook> automationWebhook(const QUuid& id) override
    {
        return id == automationID ? webhook : std::nullopt;
    }
    bool isLoadingAutomationWebhook(const QUuid& id) override { return loading && id == automationID; }
    bool isAutomationQueueBusy() override { return false; }
    void watch(QObject*, std::function<void()> webhooksChanged, std::function<void()>) override
    {
        m_webhooksChanged = std::move(webhooksChanged);
    }
    void announceWebhooks()
    {
        if (m_webhooksChanged)
            m_webhooksChanged();
    }

    QUuid automationID = QUuid::createUuid();
    QList<AutomationRunLogItem> runs;
    std::optional<cloud::ZavovozCloudAutomationWebhook> webhook;
    bool loading = false;
    QList<qint64> limits;
    QList<QUuid> seen;
    QList<QUuid> fetches;

private:
    std::function<void()> m_webhooksChanged;
};

TEST(RunHistoryWebhookTest, AWebhookAutomationShowsItsLatestRequestUntilARunIsRecorded)
{
    ScriptedRunHistorySource source;
    AutomationRunHistorySheet sheet(source, source.automationID, {});
    sheet.show();
    ASSERT_EQ(source.fetches, QList<QUuid> { source.automationID });
    EXPECT_EQ(source.limits, QList<qint64> { 50 });
    EXPECT_EQ(source.seen, QList<QUuid> { source.automationID });
    EXPECT_FALSE(sheet.refreshButton()->isEnabled());
    EXPECT_EQ(sheet.emptyDescription()->text(), QStringLiteral("Runs appear here after an action runs."));
    EXPECT_EQ(sheet.latestRequest(), nullptr);

    // The fetch ends with a sample: the panel shows it, laid out with sorted keys.
    cloud::ZavovozCloudAutomationWebhook hook;
    hook.automationId = source.automationID;
    hook.samplePayloadJSON = QStringLiteral(" {\"b\":1,\"a\":2} ");
    hook.sampleReceivedAt = 1'700'000'000'000;
    source.webhook = hook;
    source.loading = false;
    source.announceWebhooks();
    EXPECT_TRUE(sheet.refreshButton()->isEnabled());
    ASSERT_NE(sheet.latestRequest(), nullptr);
    EXPECT_EQ(sheet.latestRequest()->payloadView()->text(), QStringLiteral("{\n    \"a\": 2,\n    \"b\": 1\n}"));
    EXPECT_EQ(sheet.latestRequest()->payloadView()->accessibleName(), QStringLiteral("Latest webhook request payload"));
    // Set in pixels like the app's other fonts, not in typographic points.
    EXPECT_EQ(QFontInfo(sheet.latestRequest()->payloadView()->font()).pixelSize(), 12);
    for (const QImage& image : grabInBothAppearances(sheet, QStringLiteral("run-history-webhook"), { sheet.size() }))
        EXPECT_FALSE(image.isNull());

    // A blank sample or one without its time shows no panel; a recorded run hides it.
    for (const auto& [payload, at] : QList<QPair<std::optional<QString>, std::optional<qint64>>> {
             { QStringLiteral("  "), 1 }, { QStringLiteral("{}"), std::nullopt } }) {
        source.webhook->samplePayloadJSON = payload;
        source.webhook->sampleReceivedAt = at;
        source.announceWebhooks();
        EXPECT_EQ(sheet.latestRequest(), nullptr);
    }
    source.webhook = hook;
    AutomationRunLogItem run;
    run.id = QUuid::createUuid();
    run.status = QStringLiteral("failed");
    run.actionKind = QStringLiteral("createRecord");
    run.startedAt = QDateTime::currentDateTimeUtc();
    source.runs = QList<AutomationRunLogItem>(50, run);
    sheet.reload();
    EXPECT_EQ(sheet.latestRequest(), nullptr);
    EXPECT_EQ(sheet.rows().size(), 50);
    EXPECT_EQ(sheet.subtitleLabel()->text(), QStringLiteral("Showing the latest 50 runs"));
    EXPECT_EQ(source.fetches.size(), 2);
}

TEST(RunHistoryRowTest, TheTextsOfARunFollowWhatWasRecorded)
{
    EXPECT_EQ(Row::statusTitle(QStringLiteral("succeeded")), QStringLiteral("Succeeded"));
    EXPECT_EQ(Row::statusTitle(QStringLiteral("skipped")), QStringLiteral("Skipped"));
    EXPECT_EQ(Row::statusTitle(QStringLiteral("failed")), QStringLiteral("Failed"));
    EXPECT_EQ(Row::statusTitle(QStringLiteral("timed out")), QStringLiteral("Timed Out"));
    EXPECT_EQ(Row::statusTone(QStringLiteral("succeeded")), Row::Tone::success);
    EXPECT_EQ(Row::statusTone(QStringLiteral("skipped")), Row::Tone::warning);
    EXPECT_EQ(Row::statusTone(QStringLiteral("timed out")), Row::Tone::warning);
    EXPECT_EQ(Row::actionTitle(QStringLiteral("app")), QStringLiteral("App action"));
    EXPECT_EQ(Row::actionTitle(QStringLiteral("showNotification")), QStringLiteral("Notification"));
    EXPECT_EQ(Row::actionTitle(QStringLiteral("sendEmail")), QStringLiteral("sendEmail"));

    EXPECT_EQ(Row::durationText(999), QStringLiteral("999 ms"));
    EXPECT_EQ(Row::durationText(1000), QStringLiteral("1.0 s"));
    EXPECT_EQ(Row::durationText(1500), QStringLiteral("1.5 s"));
    EXPECT_EQ(Row::durationText(std::nullopt), std::nullopt);

    struct Change {
        const char* name;
        std::optional<QString> oldRaw, oldComputed, newRaw, newComputed;
        std::optional<QString> text;
    };
    const QList<Change> changes = {
        { "a new raw value", std::nullopt, std::nullopt, QStringLiteral("X"), std::nullopt,
            QStringLiteral("Set value: X") },
        { "computed old and new", QStringLiteral("w"), QStringLiteral("W"), QStringLiteral("x"), QStringLiteral(" X "),
            QStringLiteral("Changed value: W -> X") },
        { "an old value of spaces", QStringLiteral("  "), std::nullopt, QStringLiteral("X"), std::nullopt,
            QStringLiteral("Set value: X") },
        { "no new value", QStringLiteral("W"), std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "a blank computed value wins", std::nullopt, std::nullopt, QStringLiteral("X"), QStringLiteral(" "),
            std::nullopt },
    };
    for (const Change& c : changes) {
        AutomationRunLogItem run;
        run.oldRawValue = c.oldRaw;
        run.oldComputedValue = c.oldComputed;
        run.newRawValue = c.newRaw;
        run.newComputedValue = c.newComputed;
        EXPECT_EQ(Row::valueChangeText(run), c.text) << c.name;
    }
    AutomationRunLogItem run;
    run.renderedValue = QStringLiteral("  hello\n");
    run.errorMessage = QStringLiteral(" \n");
    EXPECT_EQ(Row::renderedValueText(run), QStringLiteral("hello"));
    EXPECT_EQ(Row::errorText(run), std::nullopt);

    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(Row::relativeTimeText(now, now), QStringLiteral("now"));
    EXPECT_EQ(Row::relativeTimeText(now.addSecs(-1), now), QStringLiteral("1 second ago"));
    EXPECT_EQ(Row::relativeTimeText(now.addSecs(-300), now), QStringLiteral("5 minutes ago"));
    EXPECT_EQ(Row::relativeTimeText(now.addSecs(-86400 - 60), now), QStringLiteral("yesterday"));
    EXPECT_EQ(Row::relativeTimeText(now.addDays(-3), now), QStringLiteral("3 days ago"));
    EXPECT_EQ(Row::relativeTimeText(now.addSecs(7200), now), QStringLiteral("in 2 hours"));

    using Summary = AutomationWebhookLatestRequestSummary;
    EXPECT_EQ(Summary::prettyPayload(QStringLiteral("42")), QStringLiteral("42"));
    EXPECT_EQ(Summary::prettyPayload(QStringLiteral("not json")), QStringLiteral("not json"));
    EXPECT_EQ(Summary::prettyPayload(QStringLiteral("[1,2]")), QStringLiteral("[\n    1,\n    2\n]"));
}

TEST(RunHistoryRowTest, TimesDropTheSecondsInEveryLanguage)
{
    const ScopedTimeZone zone("UTC");
    const QDateTime time(QDate(2026, 12, 18), QTime(14, 5, 37), Qt::UTC);
    const QLocale previous;
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        { QLocale::c(), "Dec 18, 2026 at 14:05" },
        { QLocale(QLocale::English, QLocale::UnitedStates), "Dec 18, 2026 at 2:05 PM" },
        { QLocale(QLocale::German, QLocale::Germany), "Dez. 18, 2026 at 14:05" },
    };
    for (const auto& check : cases) {
        SCOPED_TRACE(check.locale.name().toStdString());
        QLocale::setDefault(check.locale);
        EXPECT_EQ(AutomationDateTimeText::dateAtTime(time), QString::fromUtf8(check.text));
        EXPECT_EQ(AutomationWebhookLatestRequestSummary::receivedAtText(time.toMSecsSinceEpoch()),
            QString::fromUtf8(check.text));
    }
    QLocale::setDefault(previous);
}

} // namespace
} // namespace zavovoz::testing
