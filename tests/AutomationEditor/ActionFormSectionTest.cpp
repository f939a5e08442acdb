// The drawn action form, driven with QTest events: the kind chooser, each kind's configuration
// with its enabled controls and hints, the summary card and the inline test; and grabs of it in
// light and dark at the default and the smallest window size (saved to ZAVOVOZ_SCREENSHOT_DIR
// when set, to be looked at).
#include "ActionFormFixture.h"
#include "FormScreens.h"

#include "Automation/AutomationAppConnector.h"

#include "AutomationEditor/AutomationActionFormSection.h"
#include "AutomationEditor/AutomationActionInlineTestResponse.h"
#include "AutomationEditor/AutomationActionTypeDropdown.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/AutomationSidebarSection.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/Controls/SheetLabeledSection.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetDisclosure.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextArea.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz::testing {
namespace {

using Kind = AutomationActionKind;
using Trigger = AutomationTriggerKind;

// Drives the drawn form with mouse and keyboard events and checks the widgets it shows, the drafts
// it publishes and the drafts it sends for testing. A test prepares the store, calls show, acts on
// widgets found by object name and then lets pending events run before it looks again. The form
// rebuilds its widgets after changes, so a pointer found earlier may be stale and has to be looked
// up anew. The window owns the form: showing another one or resetting the window ends the form and
// its widgets.
class ActionFormSectionTest : public ActionFormFixture {
protected:
    // The window goes first and takes the form with it, so no widget is left to be restyled when
    // the mode is set back. The mode is shared by the whole process, and a test that ended in dark
    // would pass it on to the next.
    void TearDown() override
    {
        window.reset();
        Appearance::instance().setMode(AppearanceMode::light);
    }

    // The form in a scrolling window of the project window's default size.
    AutomationActionFormSection& show(const Automation& automation, const std::optional<QUuid>& actionID,
        AutomationSectionChrome chrome = AutomationSectionChrome::shown)
    {
        // The first callback stays empty, which does not bar testing, as the enabled buttons below
        // show. The other two record the published drafts and the drafts to be tested, in order of
        // arrival.
        form = new AutomationActionFormSection(store, automation, actionID, chrome,
            { {}, [this](const AutomationAction& draft) { published.append(draft); },
                [this](const AutomationAction& draft) { tested.append(draft); } });
        bool exposed = false;
        // The assignment destroys the window of an earlier show in the same test, so nothing found
        // in that form may be used after this.
        window = showFormInWindow(form, &exposed);
        EXPECT_TRUE(exposed);
        settle();
        return *form;
    }
    // Two rounds, because handling the first events can post new ones, such as layout requests,
    // which the checks rely on as well.
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Gives null when no such widget exists, which the tests use as proof that a part of the form
    // is left out.
    template <class T> T* named(const QString& name) const { return form->findChild<T*>(name); }
    QList<QWidget*> all(const QString& name) const { return form->findChildren<QWidget*>(name); }
    AutomationDropdownField* dropdown(const char* name) const
    {
        return named<AutomationDropdownField>(QString::fromLatin1(name));
    }
    QStringList hints() const
    {
        QStringList texts;
        // Visibility is asked relative to the form, so a hint that is hidden inside it is skipped,
        // whatever the state of the window.
        for (SheetInlineHint* hint : form->findChildren<SheetInlineHint*>())
            if (hint->isVisibleTo(form))
                texts.append(hint->textLabel()->text());
        return texts;
    }
    // Picks the row `steps` below the shown one with the keyboard, as a person would.
    static void pickDown(AutomationDropdownField* field, int steps)
    {
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(field->comboBox(), Qt::Key_Down);
        settle();
    }
    void grabAll(const QString& name)
    {
        // The default size of the project window and its smallest one.
        const QList<QSize> sizes { QSize(1180, 760), QSize(1080, 720) };
        const QList<QImage> images = grabInBothAppearances(*window, name, sizes);
        // The images run through the sizes once per appearance, so the index wraps: with two
        // sizes, image 2 is compared with size 0 again. Grabs are in device pixels; at a ratio of
        // 2, 1180 x 760 becomes 2360 x 1520.
        for (qsizetype index = 0; index < images.size(); ++index)
            EXPECT_EQ(images.at(index).size(), sizes.at(index % sizes.size()) * window->devicePixelRatioF());
    }

    std::unique_ptr<QWidget> window;
    AutomationActionFormSection* form = nullptr;
};

// Goes from an automation without steps to a chosen kind and then to another kind through the type
// dropdown, counting the published drafts on the way: none for merely showing the chooser, then
// one for each choice.
TEST_F(ActionFormSectionTest, ANewStepShowsTheChooserAndAChoiceOpensTheConfiguredForm)
{
    struct Case {
        Trigger trigger;
        QStringList rows;
    };
    // The order counts as well as the content. After a webhook, app and httpRequest are missing
    // and createRecord comes first.
    const QList<Case> cases = {
        { Trigger::recordCreated,
            { "updateField", "createRecord", "app", "httpRequest", "useAI", "showNotification" } },
        { Trigger::webhookReceived, { "createRecord", "updateField", "showNotification", "useAI" } },
    };
    for (const Case& c : cases) {
        published.clear();
        show(automationWith(c.trigger, {}), std::nullopt);
        QStringList shown;
        // findChildren returns the rows in the order they were added to their parent, which lets
        // the list be compared as the order on screen. The common prefix is cut off to leave the
        // kind.
        for (SheetChoiceRow* row : form->findChildren<SheetChoiceRow*>())
            shown.append(row->objectName().mid(QStringLiteral("action-form-choice-").size()));
        EXPECT_EQ(shown, c.rows);
        EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-details")), nullptr);
        EXPECT_TRUE(published.isEmpty());
    }
    grabAll(QStringLiteral("action-form-chooser"));

    auto* row = named<SheetChoiceRow>(QStringLiteral("action-form-choice-useAI"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().kind, Kind::useAI);
    // The choice replaces the chooser by the configured form; the two are not shown together.
    EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-chooser")), nullptr);
    auto* type = named<AutomationActionTypeDropdown>(QStringLiteral("action-form-type"));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->selectionLabel()->text(), QStringLiteral("Use AI"));
    EXPECT_EQ(type->box()->accessibleName(), QStringLiteral("Action type, Use AI"));

    // The dropdown offers the kinds in order, the current one checked; a choice applies its kind,
    // and so does choosing the current one again (nothing changes then).
    QTest::mouseClick(type->box(), Qt::LeftButton);
    // The menu may need further turns of the event loop to appear, so the test waits for up to two
    // seconds and stops here if it does not, since the rows are clicked in it later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return type->menu()->isVisible(); }, 2000));
    QStringList rows;
    QStringList checked;
    for (QAction* action : type->menu()->actions()) {
        // A menu entry's text may carry a second part after a tab; only the part before it is the
        // kind's title. It is appended before the check for the selected row, which takes the
        // title from the end of the list.
        rows.append(action->text().section(u'\t', 0, 0));
        if (AutomationActionTypeMenuLabel::isSelectedRow(action))
            checked.append(rows.last());
    }
    // The form is on the webhook automation, the last case above.
    EXPECT_EQ(rows, (QStringList { "Create record", "Update field", "Show notification", "Use AI" }));
    EXPECT_EQ(checked, QStringList { QStringLiteral("Use AI") });
    // Index 2 is Show notification in the order just checked.
    QAction* notify = type->menu()->actions().at(2);
    // An action is not a widget and cannot be clicked itself, so the click goes to the menu at the
    // centre of the action's row.
    QTest::mouseClick(type->menu(), Qt::LeftButton, {}, type->menu()->actionGeometry(notify).center());
    settle();
    EXPECT_EQ(form->model().state().kind, Kind::showNotification);
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published.last().kind, Kind::showNotification);
    // Looked up again, because the changed kind rebuilds the form and the old dropdown may be
    // gone.
    type = named<AutomationActionTypeDropdown>(QStringLiteral("action-form-type"));
    EXPECT_EQ(type->selectionLabel()->text(), QStringLiteral("Show notification"));
    grabAll(QStringLiteral("action-form-type"));
}

// Walks one step through three tables: Contacts, the triggered record's own; Log, which offers no
// field to write; and Companies, which can only be reached through a link. The dropdowns for field
// and link have to follow each choice.
TEST_F(ActionFormSectionTest, UpdateFieldTargetsFollowTheChosenTable)
{
    const AutomationAction update = step(Kind::updateField);
    show(automationWith(Trigger::recordCreated, { update }), update.id);
    AutomationDropdownField* table = dropdown("action-form-target-table");
    ASSERT_NE(table, nullptr);
    // The trigger's table is the target to begin with.
    EXPECT_EQ(table->comboBox()->currentText(), QStringLiteral("Contacts"));
    EXPECT_EQ(table->comboBox()->count(), 4);
    EXPECT_TRUE(dropdown("action-form-target-field")->comboBox()->isEnabled());
    // The target is the triggered record itself, so there is no link to choose.
    EXPECT_EQ(dropdown("action-form-target-record"), nullptr);
    EXPECT_TRUE(hints().isEmpty());

    // Log has no field a step may write.
    pickDown(table, 2);
    EXPECT_EQ(form->model().state().targetTableID, log);
    EXPECT_FALSE(dropdown("action-form-target-field")->comboBox()->isEnabled());
    EXPECT_EQ(hints(), QStringList { QStringLiteral("This table does not have an editable field to update.") });

    // Companies, and its Size field: the step now needs the link to a company.
    table = dropdown("action-form-target-table");
    QTest::keyClick(table->comboBox(), Qt::Key_Up);
    settle();
    EXPECT_EQ(form->model().state().targetTableID, companies);
    AutomationDropdownField* field = dropdown("action-form-target-field");
    ASSERT_TRUE(field->comboBox()->isEnabled());
    // The table alone does not bring up the link dropdown; it appears once a field of the other
    // table has been chosen.
    EXPECT_EQ(dropdown("action-form-target-record"), nullptr);
    pickDown(field, 2);
    EXPECT_EQ(form->model().state().targetFieldID, companySize);
    AutomationDropdownField* link = dropdown("action-form-target-record");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->comboBox()->isEnabled());
    EXPECT_EQ(link->comboBox()->itemText(1), QStringLiteral("Company"));
    // The row at index 1 is Company, as checked just above, so one step down from the top row
    // picks it.
    pickDown(link, 1);
    // The last draft has to hold the link and the field together: choosing the link must not drop
    // the earlier choice.
    EXPECT_EQ(published.last().targetRecordLinkFieldID, contactCompany);
    EXPECT_EQ(published.last().targetFieldID, companySize);
    auto* card = named<QWidget>(QStringLiteral("action-form-summary"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->findChild<SheetLabel*>() != nullptr);
    // The card holds several labels and their order is not the point here, so it is enough that
    // one of them shows the summary.
    bool found = false;
    for (SheetLabel* label : card->findChildren<SheetLabel*>())
        found = found || label->text() == QStringLiteral("Companies - Size");
    EXPECT_TRUE(found);
    // No live-test line for a step that stays in the workbook; the button follows validation.
    EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-live-test")), nullptr);
    auto* button = named<SheetButton>(QStringLiteral("action-form-test-button"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Test action"));
    grabAll(QStringLiteral("action-form-update-field"));

    // Without a link field between the tables any more the link dropdown is disabled and
    // explained, and a table added meanwhile is offered.
    store.linkFields.clear();
    store.tables.append({ QUuid::createUuid(), QStringLiteral("Deals") });
    store.announceChange();
    settle();
    EXPECT_EQ(dropdown("action-form-target-table")->comboBox()->count(), 5);
    EXPECT_FALSE(dropdown("action-form-target-record")->comboBox()->isEnabled());
    EXPECT_EQ(hints().size(), 1);
}

// Each row gives the parts that a default step of the kind must show. The numbers are counts of
// widgets with the same name, so a part drawn twice fails as well as a missing one.
TEST_F(ActionFormSectionTest, EachKindShowsItsConfiguration)
{
    struct Case {
        const char* name;
        Trigger trigger;
        Kind kind;
        bool targetTable;
        bool retired;
        int hints;
        int notAvailable;
        // False only for the app step without a connection, which has nothing to test yet.
        bool footer;
        int templates;
    };
    // httpRequest stands here twice. After a webhook its template editor gives way to one hint,
    // while the test footer remains.
    const QList<Case> cases = {
        { "create record", Trigger::recordCreated, Kind::createRecord, true, false, 0, 0, true, 0 },
        { "app without a connection", Trigger::recordCreated, Kind::app, false, false, 0, 0, false, 0 },
        { "http request", Trigger::recordCreated, Kind::httpRequest, false, false, 0, 0, true, 1 },
        { "http after a webhook", Trigger::webhookReceived, Kind::httpRequest, false, false, 1, 0, true, 0 },
        { "browse web", Trigger::recordCreated, Kind::browseWeb, false, true, 0, 0, true, 0 },
        { "use AI", Trigger::recordCreated, Kind::useAI, false, false, 0, 0, true, 1 },
        { "notification", Trigger::recordCreated, Kind::showNotification, false, false, 0, 0, true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AutomationAction edited = step(c.kind);
        show(automationWith(c.trigger, { edited }), edited.id);
        EXPECT_EQ(dropdown("action-form-target-table") != nullptr, c.targetTable);
        EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-retired")) != nullptr, c.retired);
        EXPECT_EQ(hints().size(), c.hints);
        EXPECT_EQ(all(QStringLiteral("action-form-not-available")).size(), c.notAvailable);
        for (QWidget* editor : all(QStringLiteral("action-form-not-available")))
            EXPECT_FALSE(editor->findChild<SheetTextArea*>()->isEnabled());
        EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-test-footer")) != nullptr, c.footer);
        EXPECT_EQ(all(QStringLiteral("action-form-template")).size(), c.templates);
        // The live-test line sits with the test footer, so an app step without a connection lacks
        // it although its kind is a live one. createRecord and browseWeb have the footer but not
        // the line.
        const bool live = c.kind != Kind::createRecord && c.kind != Kind::browseWeb;
        EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-live-test")) != nullptr, live && c.footer);
        // Pictures are taken only of the forms worth looking at, not of the retired kind or the
        // unconnected app. Blanks in the name become hyphens, so "http request" is saved as
        // action-form-http-request.
        if (c.kind == Kind::createRecord || c.trigger == Trigger::webhookReceived || c.templates > 0)
            grabAll(QStringLiteral("action-form-") + QString::fromLatin1(c.name).replace(u' ', u'-'));
    }
}

// Counterpart of the app row in the table above: with a connection the footer, the live-test line
// and an enabled button appear. Hiding the chrome removes the summary card and the labeled
// sections but leaves the details and the test.
TEST_F(ActionFormSectionTest, AConnectedAppStepGetsItsTestAndWithoutChromeThereIsNoCard)
{
    // The connection status and the key are both put in place before the form is built, so its
    // first drawing already finds them.
    store.connectionStatus.insert(
        { QStringLiteral("quorvane"), QStringLiteral("quorvane.companySearch"), QStringLiteral("quorvane.default") },
        true);
    AutomationAppConnector::saveQuorvaneAPIKey(u"key");
    const AutomationAction app = step(Kind::app);
    show(automationWith(Trigger::recordCreated, { app }), app.id, AutomationSectionChrome::hidden);
    ASSERT_NE(named<QWidget>(QStringLiteral("action-form-test-footer")), nullptr);
    EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-summary")), nullptr);
    EXPECT_EQ(form->findChild<SheetLabeledSection*>(), nullptr);
    EXPECT_NE(named<QWidget>(QStringLiteral("action-form-details")), nullptr);
    EXPECT_NE(named<QWidget>(QStringLiteral("action-form-live-test")), nullptr);
    EXPECT_TRUE(named<SheetButton>(QStringLiteral("action-form-test-button"))->isEnabled());
}

// Follows one test from the click to the report and then takes the response section through
// shutting and opening. The test plays the host: the form only hands over the draft, and the
// running state and the report are set from here.
TEST_F(ActionFormSectionTest, TheInlineTestRunsAndShowsItsReport)
{
    store.previewRecord = QStringLiteral("Ada Lovelace");
    AutomationAction notify = step(Kind::showNotification);
    notify.valueTemplate = QStringLiteral("New contact");
    show(automationWith(Trigger::recordCreated, { notify }), notify.id);
    // Adds the note that the draft is being tested; it is not tied to a test having run, as no
    // response is shown yet.
    form->setTestsDraftConfiguration(true);
    settle();
    EXPECT_EQ(named<SheetElidedLabel>(QStringLiteral("action-form-testing-with"))->text(),
        QStringLiteral("Testing with: Ada Lovelace"));
    EXPECT_NE(named<QWidget>(QStringLiteral("action-form-draft-test")), nullptr);
    EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-response")), nullptr);

    QTest::mouseClick(named<SheetButton>(QStringLiteral("action-form-test-button")), Qt::LeftButton);
    ASSERT_EQ(tested.size(), 1);
    // The draft carries the message entered in the step, so what is tested is what the form shows.
    EXPECT_EQ(tested.first().valueTemplate, QStringLiteral("New contact"));

    // While a test runs, the button changes its text and is disabled, and the response section
    // already appears with a running row in place of a result.
    form->setTesting(true);
    settle();
    auto* button = named<SheetButton>(QStringLiteral("action-form-test-button"));
    EXPECT_EQ(button->text(), QStringLiteral("Testing..."));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Testing action"));
    EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-response-header"))->accessibleName(),
        QStringLiteral("Response Running"));
    auto* running = named<AutomationActionInlineTestResponse>(QStringLiteral("action-form-response-panel"));
    ASSERT_NE(running, nullptr);
    EXPECT_TRUE(running->showsRunningRow());

    AutomationActionTestReport report;
    report.id = QUuid::createUuid();
    report.status = AutomationActionTestStatus::failed;
    report.message = QStringLiteral("Notification could not be shown");
    // Running ends before the report arrives, as a host would do it. The button is then enabled
    // again even though the test failed, so that it can be repeated.
    form->setTesting(false);
    form->setTestReport(report);
    settle();
    auto* header = named<QWidget>(QStringLiteral("action-form-response-header"));
    EXPECT_EQ(header->accessibleName(), QStringLiteral("Response Failed"));
    // The description names what a click would do, not the present state: an open section says
    // that it closes.
    EXPECT_EQ(header->accessibleDescription(), QStringLiteral("Closes the response section"));
    auto* response = named<AutomationActionInlineTestResponse>(QStringLiteral("action-form-response-panel"));
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(response->hints().size(), 1);
    EXPECT_EQ(response->hints().first()->textLabel()->text(), QStringLiteral("Notification could not be shown"));
    EXPECT_TRUE(named<SheetButton>(QStringLiteral("action-form-test-button"))->isEnabled());
    grabAll(QStringLiteral("action-form-test-report"));

    // The header shuts the response over 0.22 seconds, eased in and out, the panel clipped and
    // faded as far; a rebuild on the way goes on from where it was. It opens the same way.
    const AnimationToken panel { 220 };
    // Shutting comes first because the report has left the section open; the second round then
    // starts from the shut one.
    for (const bool opening : { false, true }) {
        SCOPED_TRACE(opening ? "opening" : "shutting");
        QTest::mouseClick(named<QWidget>(QStringLiteral("action-form-response-header")), Qt::LeftButton);
        settle();
        // The state and the header's description change at once with the click, not when the
        // movement ends.
        EXPECT_EQ(form->model().state().isTestResponseExpanded, opening);
        EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-response-header"))->accessibleDescription(),
            opening ? QStringLiteral("Closes the response section") : QStringLiteral("Opens the response section"));
        auto* disclosure = named<SheetDisclosure>(QStringLiteral("action-form-response-disclosure"));
        ASSERT_NE(disclosure, nullptr);
        EasedProgress* reveal = disclosure->progress();
        ASSERT_TRUE(reveal->isRunning());
        QAbstractAnimation* clock = reveal->timeline();
        // From here on the test moves the clock itself, so a slow machine cannot skip positions.
        // The check before it makes sure that the movement has not ended already.
        clock->pause();
        EXPECT_EQ(clock->duration(), 220);
        // The full height is taken once, at the present width, as the measure for the positions
        // below. The lower bound keeps the comparison from passing on a section that is
        // practically empty.
        const int open = disclosure->openHeight(disclosure->width());
        ASSERT_GT(open, 8);
        // Start, quarter, half and three quarters of 220 ms. At 55 the curve is asked for 0.25;
        // opening expects that value itself and shutting expects 1 minus it.
        for (const int at : { 0, 55, 110, 165 }) {
            SCOPED_TRACE(at);
            clock->setCurrentTime(at);
            const qreal eased = panel.valueAt(at / 220.0);
            EXPECT_NEAR(reveal->progress(), opening ? eased : 1 - eased, 1e-6);
            if (at == 110) {
                // Forces a rebuild at the halfway point. The disclosure may be a new widget and is
                // looked up again, but its progress must be the same object; a new one would start
                // over and make the section jump.
                store.announceChange();
                settle();
                disclosure = named<SheetDisclosure>(QStringLiteral("action-form-response-disclosure"));
                ASSERT_NE(disclosure, nullptr);
                EXPECT_EQ(disclosure->progress(), reveal);
            }
            settle();
            // The height is the revealed share of the full height, rounded to whole pixels: with a
            // full height of 101 and a progress of 0.5, 50.5 becomes 51.
            EXPECT_EQ(disclosure->height(), qRound(reveal->progress() * open));
            if (at == 0)
                continue;
            // Fetched at each position, since the rebuild at 110 may have replaced the panel and
            // its effect. The opacity follows the same progress as the height.
            auto* fade = qobject_cast<QGraphicsOpacityEffect*>(
                named<QWidget>(QStringLiteral("action-form-response-panel"))->graphicsEffect());
            ASSERT_NE(fade, nullptr);
            EXPECT_NEAR(fade->opacity(), reveal->progress(), 1e-6);
        }
        // Reaching the full duration ends the animation, although it was paused.
        clock->setCurrentTime(220);
        settle();
        EXPECT_EQ(reveal->progress(), opening ? 1.0 : 0.0);
        // A shut section has no panel at all, not merely one of height 0. An opened one keeps its
        // panel but drops the opacity effect, which is needed only on the way.
        auto* panelShown = named<QWidget>(QStringLiteral("action-form-response-panel"));
        EXPECT_EQ(panelShown != nullptr, opening);
        if (panelShown) {
            EXPECT_EQ(panelShown->graphicsEffect(), nullptr);
        }
        EXPECT_EQ(disclosure->height(), opening ? open : 0);
    }

    // Hovering the header only fills it: the form is not rebuilt under the pointer. And the form
    // may go while it is hovered.
    auto* hovered = named<QWidget>(QStringLiteral("action-form-response-header"));
    QTest::mouseMove(hovered);
    // The hover reaches the model through the event loop, so it is waited for before the header is
    // compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->model().state().isTestResponseHeaderHovered; }, 2000));
    settle();
    EXPECT_EQ(named<QWidget>(QStringLiteral("action-form-response-header")), hovered);
    // Destroys the form while its state still says hovered. TearDown resets the window again,
    // which does nothing to an empty pointer.
    window.reset();
}

} // namespace
} // namespace zavovoz::testing
