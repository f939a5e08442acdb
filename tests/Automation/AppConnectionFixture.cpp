/*
 * Puts process-wide state into a known condition around a test and supplies a one-record workbook
 * with a matching trigger. The constructor and setVariable share m_saved, which holds what a
 * variable was before its first change, and the destructor plays that map back. The connector is
 * called through static functions, so tests are kept apart by swapping the installed store and
 * resetting flags, not by making a new connector.
 */
#include "AppConnectionFixture.h"

#include "Support/CredentialStore.h"

#include "AutomationEngineFixture.h"

namespace zavovoz::test {

namespace {

const char* const appConnectionVariables[] = { "ZAVOVOZ_POSTHOG_PROJECT_TOKEN", "ZAVOVOZ_POSTHOG_PERSONAL_API_KEY",
    "ZAVOVOZ_POSTHOG_PROJECT_ID", "ZAVOVOZ_POSTHOG_REGION", "ZAVOVOZ_QUORVANE_API_KEY", "ZAVOVOZ_QUORVANE_API_BASE_URL",
    "ZAVOVOZ_QUORVANE_USE_MOCK", "ZAVOVOZ_HTTP_REQUEST_USE_MOCK", "ZAVOVOZ_DISABLE_KEYCHAIN",
    "ZAVOVOZ_DISABLE_AUTOMATION_KEYCHAIN", "ZAVOVOZ_POSTHOG_US_API_BASE_URL", "ZAVOVOZ_POSTHOG_EU_API_BASE_URL",
    "ZAVOVOZ_POSTHOG_US_CAPTURE_BASE_URL", "ZAVOVOZ_POSTHOG_EU_CAPTURE_BASE_URL", "ZAVOVOZ_WEB_SEARCH_URL",
    "ZAVOVOZ_WEB_BROWSER_USE_MOCK" };

} // namespace

AppConnectionTest::AppConnectionTest()
{
    // Clearing goes through setVariable so that the values from before the test are recorded
    // first; a later change inside the test then leaves that record alone.
    for (const char* name : appConnectionVariables)
        setVariable(name, std::nullopt);
    // Installed before the save below, so that save lands in this test's own store.
    CredentialStore::install(store);
    AutomationAppConnector::setRedditConnected(false);
    // A save that works clears a block an earlier test left.
    AutomationAppConnector::savePostHogCredential(QString(), QStringLiteral("unused"), u"posthog.fixture");
    const SpreadsheetSheet table = makeTable(1, {}, { { QStringLiteral("Ada") } }, true, 3);
    workbook = makeWorkbook({ table });
    trigger = AutomationRunTrigger::make(
        AutomationRunEventKind::recordUpdated, table.id(), std::nullopt, std::nullopt, {}, table.recordIDs().at(0), 0);
}

AppConnectionTest::~AppConnectionTest()
{
    // Later code gets an empty store instead of one still carrying this test's values or simulated
    // failures.
    CredentialStore::install(std::make_shared<InMemoryCredentialStore>());
    AutomationAppConnector::setRedditConnected(false);
    for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
        if (it.value())
            qputenv(it.key().constData(), *it.value());
        else
            qunsetenv(it.key().constData());
    }
}

void AppConnectionTest::setVariable(const char* name, std::optional<QByteArray> value)
{
    // An absent variable is recorded as nullopt and an empty one as an empty array, so the
    // destructor can tell unsetting from restoring "".
    if (!m_saved.contains(name))
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

AutomationAction AppConnectionTest::appStep(
    const QString& appID, const QString& actionID, const QHash<QString, QString>& inputs)
{
    AutomationAction step = makeStep(AutomationActionKind::app);
    step.appID = appID;
    step.appActionID = actionID;
    for (auto it = inputs.cbegin(); it != inputs.cend(); ++it)
        step.appInputValues.insert(it.key(), it.value());
    return step;
}

AutomationAppRenderedRequest AppConnectionTest::render(const AutomationAction& step) const
{
    return AutomationAppConnector::renderRequest(step, trigger, {}, {}, workbook);
}

} // namespace zavovoz::test
