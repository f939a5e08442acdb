// The app step of the drawn action form, driven with QTest events: the app chooser switching
// apps, the request dropdown, the Quorvane, PostHog and Reddit connection setups saving through
// the form's store into the installed in-memory credential store, the connection menu, and the
// response inspector's choice between a JSON tree and text; with grabs of the app forms in
// light and dark at the default and smallest window size (to ZAVOVOZ_SCREENSHOT_DIR when set).
#include "AppStepFixture.h"

#include "Automation/AutomationAppConnector.h"
#include "AutomationEditor/AutomationActionFormSection.h"
#include "AutomationEditor/AutomationActionTypeDropdown.h"
#include "AutomationEditor/AutomationAppConnectionViews.h"
#include "AutomationEditor/AutomationAppInputFieldEditor.h"
#include "AutomationEditor/AutomationAppResponseInspector.h"
#include "AutomationEditor/AutomationAppSelectionView.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "AutomationEditor/AutomationTextInputFields.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/Json/JSONResponseExplorer.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"
#include "Support/InMemoryCredentialStore.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWaitCondition>

namespace zavovoz::testing {
namespace {

using Registry = AutomationAppRegistry;

TEST_F(AppStepSectionTest, TheQuorvaneKeyIsTypedHiddenAndSavedIntoTheCredentialStore)
{
    show(appStep(Registry::quorvaneAppID, Registry::companySearchActionID));
    grabAll(QStringLiteral("app-quorvane-setup"));
    auto* view = named<AutomationQuorvaneConnectionView>("quorvane-connection");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->keyField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(view->closeButton(), nullptr);
    EXPECT_FALSE(view->saveButton()->isEnabled());

    QTest::keyClicks(view->keyField(), QStringLiteral("   "));
    EXPECT_FALSE(view->saveButton()->isEnabled());
    view->keyField()->clear();
    QTest::keyClicks(view->keyField(), QStringLiteral("secret-1"));
    EXPECT_EQ(state().quorvaneAPIKey, QStringLiteral("secret-1"));
    // Typing rebuilds nothing, so the field keeps its focus.
    settle();
    EXPECT_EQ(named<AutomationQuorvaneConnectionView>("quorvane-connection"), view);

    // A refused save shows the store's message and keeps the typed key.
    store.saveMessage = QStringLiteral("The key could not be saved.");
    click(view->saveButton());
    EXPECT_EQ(message(), QStringLiteral("The key could not be saved."));
    EXPECT_EQ(state().quorvaneAPIKey, QStringLiteral("secret-1"));
    EXPECT_FALSE(AutomationAppConnector::hasQuorvaneAPIKey(Registry::quorvaneDefaultConnectionID));

    store.saveMessage.reset();
    view = named<AutomationQuorvaneConnectionView>("quorvane-connection");
    EXPECT_EQ(view->keyField()->text(), QStringLiteral("secret-1"));
    click(view->saveButton());
    EXPECT_EQ(
        AutomationAppConnector::quorvaneAPIKey(Registry::quorvaneDefaultConnectionID), QStringLiteral("secret-1"));
    EXPECT_TRUE(state().quorvaneAPIKey.isEmpty());
    EXPECT_FALSE(state().quorvaneConnectionMessage);
    EXPECT_TRUE(form->model().isAppConnectionReady());
    EXPECT_EQ(named<QWidget>("quorvane-connection"), nullptr);
    ASSERT_NE(named<AutomationTextDropdownField>("action-form-app-request"), nullptr);
    grabAll(QStringLiteral("app-quorvane-ready"));

    // Editing the connection again shows an empty key field with a close button.
    auto* menuButton = named<SheetButton>("action-form-app-connection-menu");
    EXPECT_EQ(menuButton->symbolSize(), 14);
    EXPECT_EQ(menuButton->size(), QSize(32, 32));
    auto* items = menuButton->findChild<QMenu*>();
    ASSERT_EQ(items->actions().size(), 1);
    items->actions().first()->trigger();
    settle();
    view = named<AutomationQuorvaneConnectionView>("quorvane-connection");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->keyField()->text().isEmpty());
    click(view->closeButton());
    EXPECT_FALSE(state().isEditingAppConnection);
    EXPECT_EQ(named<QWidget>("quorvane-connection"), nullptr);
}

// The menu beside the request is drawn as a plain button: hovered it wears the hover fill,
// and holding the mouse down on it changes nothing.
TEST_F(AppStepSectionTest, TheConnectionMenuKeepsItsHoverFillWhileTheMouseIsHeld)
{
    AutomationAppConnector::saveQuorvaneAPIKey(QStringLiteral("key"));
    show(appStep(Registry::quorvaneAppID, Registry::companySearchActionID));
    auto* menuButton = named<SheetButton>("action-form-app-connection-menu");
    ASSERT_NE(menuButton, nullptr);
    const QPoint centre = menuButton->rect().center();
    QTest::mouseMove(menuButton, centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuButton->isHovered(); }));
    QTest::mousePress(menuButton, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(menuButton->isDown());
    for (EasedProgress* ease : menuButton->findChildren<EasedProgress*>())
        ease->timeline()->setCurrentTime(ease->timeline()->duration());
    const struct {
        AppearanceMode mode;
        const char* fill;
    } cases[] = { { AppearanceMode::light, "#eceae6" }, { AppearanceMode::dark, "#2c2a25" } };
    for (const auto& c : cases) {
        Appearance::instance().setMode(c.mode);
        EXPECT_EQ(menuButton->grab().toImage().pixelColor(3, 16).name(), QLatin1String(c.fill))
            << Appearance::rawValue(c.mode).toStdString();
    }
    grabAll(QStringLiteral("app-connection-menu-held"));
    // Let go away from it, so the menu does not open.
    QTest::mouseRelease(menuButton, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(menuButton->findChild<QMenu*>()->isVisible(), false);
}

TEST_F(AppStepSectionTest, TheChooserSwitchesAppsAndTheRequestDropdownKeepsTypedInputs)
{
    AutomationAppConnector::saveQuorvaneAPIKey(QStringLiteral("key"));
    AutomationAction action = appStep(Registry::quorvaneAppID, Registry::companySearchActionID);
    action.appInputValues.insert(Registry::queryInputID, QStringLiteral("Acme"));
    show(action);
    auto* chooser = named<AutomationAppSelectionView>("action-form-app");
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->card()->showsMenu());
    ASSERT_NE(chooser->websiteLink(), nullptr);
    EXPECT_EQ(chooser->websiteLink()->text(), QStringLiteral("Open Quorvane website"));

    // Another request keeps what was typed; PostHog is not offered to a Quorvane step.
    auto* request = named<AutomationTextDropdownField>("action-form-app-request");
    ASSERT_NE(request, nullptr);
    QTest::keyClick(request->comboBox(), Qt::Key_Down);
    settle();
    EXPECT_NE(state().appActionID, Registry::companySearchActionID);
    EXPECT_EQ(state().appInputValues.value(Registry::queryInputID), QStringLiteral("Acme"));
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.last().appActionID, state().appActionID);

    // The new request rebuilt the form: the chooser shown is a new one, the old one is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    chooser = named<AutomationAppSelectionView>("action-form-app");
    ASSERT_NE(chooser, nullptr);
    click(chooser->card());
    QMenu* menu = chooser->menu();
    ASSERT_NE(menu, nullptr);
    // The rows of the action type menu: the chosen app carries the trailing check mark.
    QStringList titles;
    QStringList checked;
    for (QAction* item : menu->actions()) {
        titles.append(item->text().section(u'\t', 0, 0));
        EXPECT_FALSE(item->isCheckable());
        if (AutomationActionTypeMenuLabel::isSelectedRow(item))
            checked.append(titles.constLast());
    }
    EXPECT_EQ(titles, QStringList({ QStringLiteral("Quorvane"), QStringLiteral("Reddit") }));
    EXPECT_EQ(checked, QStringList { QStringLiteral("Quorvane") });
    EXPECT_EQ(menu->font().pointSizeF(), DesignTokens::bodyFont.font().pointSizeF());
    menu->actions().at(1)->trigger();
    settle();
    EXPECT_EQ(state().appID, Registry::redditAppID);
    EXPECT_EQ(state().appActionID, Registry::redditSearchActionID);
    EXPECT_EQ(state().appConnectionID, Registry::redditDefaultConnectionID);
    EXPECT_EQ(state().appInputValues,
        Registry::defaultInputValues(Registry::redditAppID, QStringView(Registry::redditSearchActionID)));
    EXPECT_EQ(published.last().appID, Registry::redditAppID);

    // The chosen app again changes nothing.
    const qsizetype drafts = published.size();
    form->model().selectApp(QStringLiteral(" reddit "));
    EXPECT_EQ(published.size(), drafts);
}

TEST_F(AppStepSectionTest, APostHogStepIsListedFirstAndItsQueryCredentialSavesWithTheRegion)
{
    show(appStep(Registry::postHogAppID, Registry::postHogFetchActionID));
    grabAll(QStringLiteral("app-posthog-setup"));
    auto* chooser = named<AutomationAppSelectionView>("action-form-app");
    EXPECT_EQ(form->model().availableApps().first().id, Registry::postHogAppID);
    auto* view = named<AutomationPostHogConnectionView>("posthog-connection");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->projectIDField(), nullptr);
    EXPECT_EQ(view->projectTokenField(), nullptr);
    EXPECT_EQ(view->personalKeyField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(view->saveButton()->isEnabled());

    QTest::keyClicks(view->projectIDField(), QStringLiteral("12345"));
    EXPECT_FALSE(view->saveButton()->isEnabled());
    QTest::keyClicks(view->personalKeyField(), QStringLiteral("phx_secret"));
    EXPECT_TRUE(view->saveButton()->isEnabled());
    form->model().update([](ActionFormState& s) { s.postHogRegion = QStringLiteral(" US "); });
    settle();
    view = named<AutomationPostHogConnectionView>("posthog-connection");
    click(view->saveButton());
    EXPECT_EQ(store.savedProjectIDs, QStringList { QStringLiteral("12345") });
    EXPECT_EQ(AutomationAppConnector::postHogRegion(Registry::postHogDefaultConnectionID), QStringLiteral("us"));
    EXPECT_TRUE(AutomationAppConnector::hasPostHogQueryCredentials(Registry::postHogDefaultConnectionID));
    EXPECT_TRUE(state().postHogPersonalAPIKey.isEmpty());
    EXPECT_EQ(state().postHogProjectID, QStringLiteral("12345"));
    EXPECT_EQ(state().postHogRegion, QStringLiteral("us"));
    EXPECT_TRUE(form->model().isAppConnectionReady());
    (void)chooser;

    // Edited again, the saved key lets the person save with the key field left empty; the
    // saved project ID is filled in when the field is empty.
    form->model().update([](ActionFormState& s) { s.postHogProjectID.clear(); });
    form->model().beginEditingAppConnection();
    settle();
    view = named<AutomationPostHogConnectionView>("posthog-connection");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->hasSavedQueryConnection());
    EXPECT_EQ(view->projectIDField()->text(), QStringLiteral("12345"));
    EXPECT_TRUE(view->personalKeyField()->text().isEmpty());
    EXPECT_TRUE(view->saveButton()->isEnabled());
}

// Credentials whose reads of the PostHog region, the last thing a load of the saved connection
// reads, wait until let through, one at a time in the order they came.
class GatedCredentialStore final : public CredentialStore {
public:
    CredentialReadResult read(const QString& service, const QString& account) override
    {
        if (account.endsWith(u':' + AutomationAppConnector::regionName)) {
            QMutexLocker locker(&m_mutex);
            const int place = m_arrived++;
            while (m_admitted <= place)
                m_changed.wait(&m_mutex);
        }
        return m_items.read(service, account);
    }
    void write(const QString& service, const QString& account, const QString& value) override
    {
        m_items.write(service, account, value);
    }
    void remove(const QString& service, const QString& account) override { m_items.remove(service, account); }
    int waiting() const
    {
        QMutexLocker locker(&m_mutex);
        return m_arrived - m_admitted;
    }
    void admitNext() { admit(1); }
    // Lets every waiting and later read through.
    void open() { admit(1 << 20); }

private:
    void admit(int count)
    {
        QMutexLocker locker(&m_mutex);
        m_admitted += count;
        m_changed.wakeAll();
    }

    InMemoryCredentialStore m_items;
    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    int m_arrived = 0;
    int m_admitted = 0;
};

// A change of the project rebuilds the connection being edited while its saved state is still
// being read: the setup shown then still gets the saved project ID, however late the first
// answer comes.
TEST_F(AppStepSectionTest, ASetupRebuiltWhileTheSavedStateLoadsShowsTheSavedProjectID)
{
    auto gated = std::make_shared<GatedCredentialStore>();
    CredentialStore::install(gated);
    AutomationAppConnector::savePostHogQueryConnection(
        QStringLiteral("personal-key"), QStringLiteral("12345"), QStringLiteral("eu"));
    auto letThrough = qScopeGuard([&] {
        gated->open();
        QThreadPool::globalInstance()->waitForDone();
    });
    store.connectionStatus.insert(
        { Registry::postHogAppID, Registry::postHogFetchActionID, Registry::postHogDefaultConnectionID }, true);
    show(appStep(Registry::postHogAppID, Registry::postHogFetchActionID));
    ASSERT_EQ(named<AutomationPostHogConnectionView>("posthog-connection"), nullptr);
    // From here on nothing settles, which would wait for the held loads.
    form->model().beginEditingAppConnection();
    ASSERT_TRUE(QTest::qWaitFor([&] { return named<AutomationPostHogConnectionView>("posthog-connection"); }));
    QPointer<AutomationPostHogConnectionView> first = named<AutomationPostHogConnectionView>("posthog-connection");
    ASSERT_TRUE(QTest::qWaitFor([&] { return gated->waiting() == 1; }));
    store.announceChange();
    // The replaced content leaves the form's tree at once and goes later.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* now = named<AutomationPostHogConnectionView>("posthog-connection");
        return now && now != first.data();
    }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gated->waiting() == 2; }));

    // The replaced view's load answers first, then the shown view's own.
    gated->admitNext();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state().postHogProjectID == QStringLiteral("12345"); }));
    gated->open();
    settle();
    auto* shown = named<AutomationPostHogConnectionView>("posthog-connection");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->projectIDField()->text(), QStringLiteral("12345"));
    EXPECT_TRUE(shown->saveButton()->isEnabled());
    grabAll(QStringLiteral("app-posthog-edit-rebuilt"));
}

TEST_F(AppStepSectionTest, TheCaptureRequestAsksForTheProjectKeyAndKeepsTheOtherSetTyped)
{
    show(appStep(Registry::postHogAppID, Registry::postHogFetchActionID));
    auto* view = named<AutomationPostHogConnectionView>("posthog-connection");
    QTest::keyClicks(view->projectIDField(), QStringLiteral("777"));
    form->model().selectAppAction(Registry::postHogTrackActionID);
    settle();
    view = named<AutomationPostHogConnectionView>("posthog-connection");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->projectTokenField(), nullptr);
    EXPECT_EQ(view->projectIDField(), nullptr);
    EXPECT_FALSE(view->saveButton()->isEnabled());
    QTest::keyClicks(view->projectTokenField(), QStringLiteral("phc_token"));
    click(view->saveButton());
    EXPECT_EQ(store.savedSecrets, QStringList { QStringLiteral("phc_token") });
    EXPECT_TRUE(AutomationAppConnector::postHogProjectToken(Registry::postHogDefaultConnectionID));
    EXPECT_EQ(state().postHogProjectID, QStringLiteral("777"));
    EXPECT_TRUE(state().postHogProjectToken.isEmpty());
}

TEST_F(AppStepSectionTest, RedditConnectsOnceAtATimeAndDisconnectReportsNotConnected)
{
    show(appStep(Registry::redditAppID, Registry::redditSearchActionID));
    ASSERT_EQ(store.redditAnswers.size(), 1);
    store.answerReddit(0, std::nullopt);
    settle();
    grabAll(QStringLiteral("app-reddit-setup"));
    auto* view = named<AutomationRedditConnectionView>("reddit-connection");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->actionButton()->text(), QStringLiteral("Connect Reddit account"));
    click(view->actionButton());
    view = named<AutomationRedditConnectionView>("reddit-connection");
    EXPECT_EQ(view->actionButton()->text(), QStringLiteral("Connecting"));
    EXPECT_FALSE(view->actionButton()->isEnabled());
    QTest::mouseClick(view->actionButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store.redditConnects.size(), 1);

    ScriptedActionFormStore::answer(store.redditConnects, 0, std::nullopt);
    settle();
    ASSERT_EQ(store.redditAnswers.size(), 2);
    cloud::ZavovozCloudRedditStatus linked;
    linked.connected = true;
    linked.redditUsername = QStringLiteral("ada");
    linked.scopes = QStringList { QStringLiteral("identity"), QStringLiteral("read"), QStringLiteral("mysubreddits") };
    store.answerReddit(1, linked);
    settle();
    EXPECT_EQ(state().redditUsername, QStringLiteral("ada"));
    EXPECT_FALSE(state().isRedditConnectionWorking);
    EXPECT_TRUE(form->model().isAppConnectionReady());

    // Disconnecting from the edited connection reports an account without a name.
    form->model().beginEditingAppConnection();
    settle();
    view = named<AutomationRedditConnectionView>("reddit-connection");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(named<SheetLabel>("reddit-connected-as")->text(), QStringLiteral("Connected as u/ada"));
    EXPECT_EQ(view->actionButton()->text(), QStringLiteral("Disconnect"));
    click(view->actionButton());
    ScriptedActionFormStore::answer(store.redditDisconnects, 0, QStringLiteral("Reddit could not be reached."));
    settle();
    EXPECT_EQ(message(), QStringLiteral("Reddit could not be reached."));
    EXPECT_EQ(state().redditUsername, QStringLiteral("ada"));
    click(named<AutomationRedditConnectionView>("reddit-connection")->actionButton());
    ScriptedActionFormStore::answer(store.redditDisconnects, 1, std::nullopt);
    settle();
    EXPECT_FALSE(state().redditUsername);
    EXPECT_FALSE(state().appConnectionIsConnected);
    EXPECT_EQ(named<AutomationRedditConnectionView>("reddit-connection")->actionButton()->text(),
        QStringLiteral("Connect Reddit account"));
}

TEST_F(AppStepSectionTest, TheRedditSetupAsksForTheAccountEachTimeItComesOnScreen)
{
    cloud::ZavovozCloudRedditStatus linked;
    linked.connected = true;
    linked.redditUsername = QStringLiteral("ada");
    linked.scopes = QStringList { QStringLiteral("identity"), QStringLiteral("read"), QStringLiteral("mysubreddits") };
    show(appStep(Registry::redditAppID, Registry::redditSearchActionID));
    ASSERT_EQ(store.redditAnswers.size(), 1); // the form's own look-up
    store.answerReddit(0, linked);
    settle();
    EXPECT_EQ(named<AutomationRedditConnectionView>("reddit-connection"), nullptr);

    // The account changed meanwhile: the setup hears of it as it opens.
    form->model().beginEditingAppConnection();
    settle();
    ASSERT_EQ(store.redditAnswers.size(), 2);
    linked.redditUsername = QStringLiteral("bea");
    store.answerReddit(1, linked);
    settle();
    EXPECT_EQ(named<SheetLabel>("reddit-connected-as")->text(), QStringLiteral("Connected as u/bea"));

    // Each time it comes on screen again; an answer that does not come changes nothing.
    form->model().stopEditingAppConnection();
    settle();
    EXPECT_EQ(named<AutomationRedditConnectionView>("reddit-connection"), nullptr);
    form->model().beginEditingAppConnection();
    settle();
    ASSERT_EQ(store.redditAnswers.size(), 3);
    store.answerReddit(2, std::nullopt);
    settle();
    EXPECT_EQ(named<SheetLabel>("reddit-connected-as")->text(), QStringLiteral("Connected as u/bea"));
    EXPECT_EQ(named<AutomationRedditConnectionView>("reddit-connection")->actionButton()->text(),
        QStringLiteral("Disconnect"));
}

TEST_F(AppStepSectionTest, TheChooserCardWithOneAppOrNoneOpensNoMenu)
{
    QStringList picked;
    const auto pick = [&](const QString& id) { picked.append(id); };
    const AutomationAppDefinition reddit = *Registry::app(Registry::redditAppID);

    AutomationAppSelectionView single(reddit, { reddit }, pick);
    single.show();
    EXPECT_EQ(single.card()->findChild<QWidget*>(QStringLiteral("app-card-chevron")), nullptr);
    QTest::mouseClick(single.card(), Qt::LeftButton);
    EXPECT_EQ(single.menu(), nullptr);
    EXPECT_EQ(single.card()->accessibleName(), QStringLiteral("App, Reddit"));

    AutomationAppSelectionView none(std::nullopt, Registry::selectableApps(), pick);
    none.show();
    EXPECT_EQ(none.card()->accessibleName(), QStringLiteral("Choose app"));
    EXPECT_EQ(
        none.card()->findChild<SheetLabel*>(QStringLiteral("app-card-name"))->text(), QStringLiteral("Choose app"));
    EXPECT_EQ(none.websiteLink(), nullptr);
    QTest::mouseClick(none.card(), Qt::LeftButton);
    ASSERT_NE(none.menu(), nullptr);
    for (QAction* item : none.menu()->actions())
        EXPECT_FALSE(AutomationActionTypeMenuLabel::isSelectedRow(item)) << item->text().toStdString();
    none.menu()->actions().first()->trigger();
    EXPECT_EQ(picked, QStringList { Registry::quorvaneAppID });

    // The card's tile has no fallback, so every app's mark must be drawable.
    for (const AutomationAppDefinition& app : Registry::apps())
        EXPECT_TRUE(SymbolTable::hasSymbol(app.symbolName)) << app.symbolName.toStdString();
}

TEST_F(AppStepSectionTest, RequestInputsWriteTheDraftUnderTheirIdsWithoutRebuilding)
{
    AutomationAppConnector::saveQuorvaneAPIKey(QStringLiteral("key"));
    show(appStep(Registry::quorvaneAppID, Registry::companySearchActionID));
    auto* query = named<AutomationAppInputFieldEditor>("app-input-query");
    ASSERT_NE(query, nullptr);
    ASSERT_NE(query->lineEdit(), nullptr);
    QTest::keyClicks(query->lineEdit(), QStringLiteral("Acme"));
    settle();
    EXPECT_EQ(named<AutomationAppInputFieldEditor>("app-input-query"), query);
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.last().appInputValues.value(Registry::queryInputID), QStringLiteral("Acme"));
    // Cleared, the key stays with an empty text.
    query->lineEdit()->selectAll();
    QTest::keyClick(query->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(state().appInputValues.contains(Registry::queryInputID));
    EXPECT_EQ(state().appInputValues.value(Registry::queryInputID), QString());

    // A request with advanced inputs folds them under "Advanced", which stays open while the
    // form is rebuilt and closes for another request.
    form->model().selectAppAction(Registry::startEnrichmentActionID);
    settle();
    auto* inputs = named<AutomationDraftAppInputValuesView>("app-inputs");
    ASSERT_NE(inputs->advancedToggle(), nullptr);
    EXPECT_EQ(inputs->dedicatedView(), nullptr);
    auto* role = named<AutomationAppInputFieldEditor>("app-input-role");
    ASSERT_NE(role, nullptr);
    EXPECT_FALSE(role->isVisibleTo(form));
    // Its label is a caption in the secondary text colour, in either appearance.
    for (const AppearanceMode mode : { AppearanceMode::dark, AppearanceMode::light }) {
        Appearance::instance().setMode(mode);
        const QPalette palette = inputs->advancedToggle()->palette();
        EXPECT_EQ(palette.color(QPalette::ButtonText), DesignTokens::textSecondary.resolved());
        EXPECT_EQ(inputs->advancedToggle()->font().pointSizeF(), DesignTokens::captionFont.font().pointSizeF());
    }
    click(inputs->advancedToggle());
    EXPECT_TRUE(role->isVisibleTo(form));
    if (auto* scroll = window->findChild<QScrollArea*>())
        scroll->ensureWidgetVisible(role, 0, 120);
    grabAll(QStringLiteral("app-inputs-advanced"));
    store.announceChange();
    settle();
    inputs = named<AutomationDraftAppInputValuesView>("app-inputs");
    EXPECT_TRUE(inputs->advancedToggle()->isChecked());
    EXPECT_TRUE(named<AutomationAppInputFieldEditor>("app-input-role")->isVisibleTo(form));
    QTest::keyClicks(named<AutomationAppInputFieldEditor>("app-input-role")->lineEdit(), QStringLiteral("CEO"));
    EXPECT_EQ(published.last().appInputValues.value(Registry::roleInputID), QStringLiteral("CEO"));
    form->model().selectAppAction(Registry::radarFeedActionID);
    settle();
    form->model().selectAppAction(Registry::startEnrichmentActionID);
    settle();
    EXPECT_FALSE(named<AutomationDraftAppInputValuesView>("app-inputs")->advancedToggle()->isChecked());
    EXPECT_FALSE(named<AutomationAppInputFieldEditor>("app-input-role")->isVisibleTo(form));

    // A request the catalogue does not know shows only the hint.
    AutomationDraftAppInputValuesView unknown(
        {}, QStringLiteral("quorvane"), QStringLiteral("quorvane.none"), AutomationAppInputContext {});
    EXPECT_TRUE(unknown.editors().isEmpty());
    EXPECT_EQ(unknown.dedicatedView(), nullptr);
}

TEST(AppInputRulesTest, TokensPickerChoicesAndTogglesFollowTheStoredText)
{
    const QString token = QStringLiteral("{{field:ABC}}");
    const QList<QPair<QString, QString>> appends = {
        { QString(), token },
        { QStringLiteral(" \n "), token },
        { QStringLiteral("Hello"), QStringLiteral("Hello ") + token },
        { QStringLiteral("Hello "), QStringLiteral("Hello  ") + token },
    };
    for (const auto& [text, expected] : appends)
        EXPECT_EQ(AutomationInlineTemplateTextField::appendTemplateToken(text, token), expected) << text.toStdString();

    AutomationAppInputFieldDefinition country;
    country.id = QStringLiteral("country");
    country.controlKind = AutomationAppInputControlKind::picker;
    country.options = { { QString(), QStringLiteral("Default") }, { QStringLiteral("NO"), QStringLiteral("Norway") },
        { QStringLiteral("SE"), QStringLiteral("Sweden") } };
    EXPECT_EQ(AutomationAppInputFieldEditor::pickerChoices(country, QStringLiteral("XX")).size(), 4);
    EXPECT_EQ(
        AutomationAppInputFieldEditor::pickerChoices(country, QStringLiteral("XX")).last().label, QStringLiteral("XX"));
    EXPECT_EQ(AutomationAppInputFieldEditor::pickerChoices(country, QStringLiteral("NO")).size(), 3);
    EXPECT_EQ(AutomationAppInputFieldEditor::pickerChoices(country, QStringLiteral("   ")).size(), 3);

    for (const auto& [text, on] : QList<QPair<QString, bool>> { { QStringLiteral(" TRUE "), true },
             { QStringLiteral("yes"), false }, { QStringLiteral("1"), false }, { QString(), false } })
        EXPECT_EQ(AutomationAppInputFieldEditor::toggleIsOn(text), on) << text.toStdString();
}

TEST(AppResponseInspectorTest, ChoosesATreeOrTextByKindAndApp)
{
    struct Case {
        const char* name;
        AutomationActionKind kind;
        QString appID;
        QString output;
        bool tree;
        QString text;
    };
    const QString object = QStringLiteral(R"({"b":1,"a":[true]})");
    const QString pretty = QStringLiteral("{\n    \"a\": [\n        true\n    ],\n    \"b\": 1\n}");
    using Kind = AutomationActionKind;
    const QList<Case> cases = {
        { "posthog object as text", Kind::app, QStringLiteral("posthog"), object, false, pretty },
        { "reddit object as tree", Kind::app, QStringLiteral("reddit"), object, true, pretty },
        { "company search not JSON", Kind::app, QString(), QStringLiteral("no json here"), false,
            QStringLiteral("no json here") },
        { "string literal requoted", Kind::app, QStringLiteral("reddit"), QStringLiteral(R"( "a\\b\"c" )"), true,
            QStringLiteral(R"("a\\b\"c")") },
        { "http not JSON", Kind::httpRequest, QString(), QStringLiteral("<html>"), false, QStringLiteral("<html>") },
        { "http JSON keeps its source", Kind::httpRequest, QString(), object, true, object },
        { "use AI never parsed", Kind::useAI, QString(), object, false, object },
        { "notification never parsed", Kind::showNotification, QString(), object, false, object },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationAppResponseInspector inspector(c.output, c.kind, c.appID);
        EXPECT_EQ(inspector.tree() != nullptr, c.tree);
        EXPECT_EQ(inspector.textView() != nullptr, !c.tree);
        EXPECT_EQ(AutomationAppResponseInspector::presentation(c.output, c.kind, c.appID).text, c.text);
        if (inspector.textView()) {
            EXPECT_EQ(inspector.textView()->toPlainText(), c.text);
            EXPECT_TRUE(inspector.textView()->isReadOnly());
        }
    }
    AutomationAppResponseInspector empty(QString(), AutomationActionKind::app, QStringLiteral("reddit"));
    ASSERT_NE(empty.textView(), nullptr);
    empty.resize(400, 40);
    empty.show();
    QApplication::processEvents();
    EXPECT_GE(empty.findChild<QWidget*>(QStringLiteral("response-inspector-surface"))->height(), 120);
    // Set in pixels like the app's other fonts, not in typographic points.
    EXPECT_EQ(empty.textView()->font().pixelSize(), 14);
    EXPECT_EQ(empty.textView()->font().weight(), QFont::Normal);

    // Tree or text, what is shown fills the width inside 8 points of padding.
    for (const auto& [kind, output] : QList<QPair<AutomationActionKind, QString>> {
             { AutomationActionKind::httpRequest, object }, { AutomationActionKind::useAI, object } }) {
        AutomationAppResponseInspector shown(output, kind, QString());
        shown.resize(600, 300);
        shown.show();
        QApplication::processEvents();
        QWidget* content = shown.tree() ? static_cast<QWidget*>(shown.tree())
                                        : shown.findChild<QWidget*>(QStringLiteral("response-inspector-surface"));
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->geometry(), QRect(8, 8, 584, content->height())) << int(kind);
    }
    AutomationAppResponseInspector posthog(object, AutomationActionKind::app, QStringLiteral("posthog"));
    posthog.show();
    // The text follows a change of appearance while it is shown.
    for (const AppearanceMode mode : { AppearanceMode::dark, AppearanceMode::light }) {
        Appearance::instance().setMode(mode);
        QApplication::processEvents();
        const QImage shot = posthog.textView()->viewport()->grab().toImage();
        bool hasPrimaryText = false;
        const QColor primary = DesignTokens::textPrimary.resolved();
        for (int y = 0; y < shot.height() && !hasPrimaryText; ++y)
            for (int x = 0; x < shot.width() && !hasPrimaryText; ++x)
                hasPrimaryText = shot.pixelColor(x, y) == primary;
        EXPECT_TRUE(hasPrimaryText) << Appearance::rawValue(mode).toStdString();
    }
    for (const QImage& image :
        grabInBothAppearances(posthog, QStringLiteral("response-inspector-text"), { QSize(600, 300), QSize(240, 136) }))
        EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace zavovoz::testing
