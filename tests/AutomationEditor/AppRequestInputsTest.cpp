// The request inputs with a layout of their own, driven with QTest events in the drawn action
// form: the company search's mode switch and its inferred mode, the PostHog event fetch's four
// inputs, and the Reddit search's subreddit with its list of the linked account's subreddits;
// each checks the draft the form publishes afterwards. With grabs in light and dark at the
// default and smallest window size.
#include "AppStepFixture.h"
#include "ValuePickerDriving.h"

#include "Automation/AutomationAppConnector.h"
#include "AutomationEditor/AutomationAppInputFieldEditor.h"
#include "AutomationEditor/AutomationAppRequestInputViews.h"
#include "AutomationEditor/AutomationRedditSubredditField.h"
#include "AutomationEditor/AutomationTemplateInsertMenu.h"
#include "AutomationEditor/AutomationTextInputFields.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetInputContainerChrome.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStyleOptionViewItem>

namespace zavovoz::testing {
namespace {

using Registry = AutomationAppRegistry;
using Subreddit = cloud::ZavovozCloudRedditSubreddit;

class AppRequestInputsTest : public AppStepSectionTest {
protected:
    QString draftInput(const QString& inputID) const
    {
        return published.isEmpty() ? QString() : published.last().appInputValues.value(inputID);
    }
    void clickSegment(SheetSegmentedControl* picker, const QString& label)
    {
        ASSERT_NE(picker, nullptr);
        for (QAbstractButton* segment : picker->segments())
            if (segment->text() == label)
                return click(segment);
        FAIL() << "no segment " << label.toStdString();
    }
    // A linked account with every scope, so the Reddit step shows its inputs.
    void answerRedditConnected()
    {
        cloud::ZavovozCloudRedditStatus linked;
        linked.connected = true;
        linked.redditUsername = QStringLiteral("ada");
        linked.scopes
            = QStringList { QStringLiteral("identity"), QStringLiteral("read"), QStringLiteral("mysubreddits") };
        ASSERT_FALSE(store.redditAnswers.isEmpty());
        store.answerReddit(store.redditAnswers.size() - 1, linked);
        settle();
    }
    static Subreddit subreddit(const QString& name, const QString& title, std::optional<qint64> subscribers)
    {
        Subreddit row;
        row.name = name;
        row.title = title;
        row.subscribers = subscribers;
        return row;
    }
};

TEST_F(AppRequestInputsTest, TheCompanySearchSwitchesBetweenOneAndManyCompaniesKeepingTheFilters)
{
    AutomationAppConnector::saveQuorvaneAPIKey(QStringLiteral("key"));
    show(appStep(Registry::quorvaneAppID, Registry::companySearchActionID));
    auto* view = named<AutomationQuorvaneCompanySearchInputView>("automation.company-search-input");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->modePicker()->width(), 280);
    EXPECT_EQ(view->modePicker()->selection().toString(), Registry::searchModeSingle);
    EXPECT_EQ(view->editor(Registry::searchModeInputID), nullptr);
    auto* query = view->editor(Registry::queryInputID);
    auto* country = view->editor(Registry::countryInputID);
    auto* employees = view->editor(Registry::minEmployeesInputID);
    auto* holding = view->editor(Registry::excludeHoldingInputID);
    ASSERT_TRUE(query && country && employees && holding);
    EXPECT_TRUE(query->isVisibleTo(form));
    EXPECT_TRUE(country->isVisibleTo(form));
    EXPECT_FALSE(employees->isVisibleTo(form));
    grabAll(QStringLiteral("app-company-search-one"));

    clickSegment(view->modePicker(), QStringLiteral("Many companies"));
    EXPECT_EQ(draftInput(Registry::searchModeInputID), Registry::searchModeMany);
    EXPECT_FALSE(query->isVisibleTo(form));
    EXPECT_TRUE(country->isVisibleTo(form));
    EXPECT_TRUE(employees->isVisibleTo(form));
    QTest::keyClicks(employees->lineEdit(), QStringLiteral("50"));
    click(holding->toggle());
    EXPECT_EQ(draftInput(Registry::minEmployeesInputID), QStringLiteral("50"));
    EXPECT_EQ(draftInput(Registry::excludeHoldingInputID), QStringLiteral("true"));
    // Nothing typed rebuilt the form.
    EXPECT_EQ(named<QWidget>("automation.company-search-input"), view);
    grabAll(QStringLiteral("app-company-search-many"));

    // One company hides the filters but keeps their values; a rebuild shows the chosen mode.
    clickSegment(view->modePicker(), QStringLiteral("One company"));
    EXPECT_EQ(draftInput(Registry::searchModeInputID), Registry::searchModeSingle);
    EXPECT_FALSE(employees->isVisibleTo(form));
    EXPECT_EQ(draftInput(Registry::minEmployeesInputID), QStringLiteral("50"));
    store.announceChange();
    settle();
    view = named<AutomationQuorvaneCompanySearchInputView>("automation.company-search-input");
    EXPECT_EQ(view->searchMode(), Registry::searchModeSingle);
    clickSegment(view->modePicker(), QStringLiteral("Many companies"));
    EXPECT_EQ(view->editor(Registry::minEmployeesInputID)->lineEdit()->text(), QStringLiteral("50"));
    EXPECT_TRUE(view->editor(Registry::excludeHoldingInputID)->toggle()->isChecked());
}

// An input row keeps its plain frame while typed in or pointed at, with the insert menu 8 points
// after the text; a toggle's title is a secondary caption, in either appearance.
TEST_F(AppRequestInputsTest, AnInputRowStaysQuietAndAToggleTitleIsSecondary)
{
    AutomationAppConnector::saveQuorvaneAPIKey(QStringLiteral("key"));
    show(appStep(Registry::quorvaneAppID, Registry::companySearchActionID));
    auto* view = named<AutomationQuorvaneCompanySearchInputView>("automation.company-search-input");
    ASSERT_NE(view, nullptr);
    clickSegment(view->modePicker(), QStringLiteral("Many companies"));
    QLineEdit* line = view->editor(Registry::minEmployeesInputID)->lineEdit();
    auto* chrome = qobject_cast<SheetInputContainerChrome*>(line->parentWidget());
    ASSERT_NE(chrome, nullptr);
    auto* menu = chrome->findChild<AutomationTemplateInsertMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->x() - line->geometry().right() - 1, 8);

    const QColor border = DesignTokens::border.resolved();
    const QPoint edge(0, chrome->height() / 2);
    QTest::mouseClick(line, Qt::LeftButton);
    ASSERT_TRUE(line->hasFocus());
    const QPointF centre = QRectF(chrome->rect()).center();
    QEnterEvent enter(centre, chrome->mapTo(chrome->window(), centre), chrome->mapToGlobal(centre));
    QApplication::sendEvent(chrome, &enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chrome->isAnimating(); }, 2000));
    EXPECT_EQ(chrome->currentBorderColor(), border);
    EXPECT_EQ(chrome->currentBorderWidth(), 1.0);
    const QColor shown = chrome->grab().toImage().pixelColor(edge);
    EXPECT_LE(
        qAbs(shown.red() - border.red()) + qAbs(shown.green() - border.green()) + qAbs(shown.blue() - border.blue()), 9)
        << shown.name().toStdString();

    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        QAbstractButton* toggle = view->editor(Registry::excludeHoldingInputID)->toggle();
        EXPECT_EQ(toggle->palette().color(QPalette::WindowText), DesignTokens::textSecondary.resolved())
            << Appearance::rawValue(mode).toStdString();
    }
    // The grabs show the focused row and the toggle.
    if (auto* scroll = window->findChild<QScrollArea*>())
        scroll->ensureWidgetVisible(view->editor(Registry::excludeHoldingInputID), 0, 120);
    grabAll(QStringLiteral("app-input-row-quiet"));
}

TEST(CompanySearchModeTest, AModeThatIsNotStoredExactlyIsInferredFromTheFilters)
{
    const QMap<QString, QString> defaults
        = Registry::defaultInputValues(Registry::quorvaneAppID, QStringView(Registry::companySearchActionID));
    struct Case {
        const char* name;
        QMap<QString, QString> values;
        QString mode;
    };
    const QList<Case> cases = {
        { "the request's defaults", defaults, Registry::searchModeSingle },
        { "employees without a mode", { { Registry::minEmployeesInputID, QStringLiteral("50") } },
            Registry::searchModeMany },
        { "only location type and country",
            { { Registry::locationTypeInputID, QStringLiteral("city") },
                { Registry::countryInputID, QStringLiteral("NO") } },
            Registry::searchModeSingle },
        { "a capitalised mode is inferred", { { Registry::searchModeInputID, QStringLiteral("Many") } },
            Registry::searchModeSingle },
        { "a capitalised mode with a filter",
            { { Registry::searchModeInputID, QStringLiteral("Many") },
                { Registry::industriesInputID, QStringLiteral("62") } },
            Registry::searchModeMany },
        { "the hidden locations count", { { Registry::locationsInputID, QStringLiteral("OSLO") } },
            Registry::searchModeMany },
        { "a stored single wins over filters",
            { { Registry::searchModeInputID, QStringLiteral(" single ") },
                { Registry::maxRevenueInputID, QStringLiteral("9") } },
            Registry::searchModeSingle },
        { "blank filters", { { Registry::locationNameInputID, QStringLiteral(" \n") } }, Registry::searchModeSingle },
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutomationQuorvaneCompanySearchInputView::searchMode(c.values), c.mode) << c.name;

    // A request without some input shows no editor for it.
    AutomationAppActionDefinition shortened
        = *Registry::action(Registry::quorvaneAppID, Registry::companySearchActionID);
    shortened.inputFields.removeIf([](const auto& input) { return input.id == Registry::offsetInputID; });
    AutomationQuorvaneCompanySearchInputView view({ { Registry::searchModeInputID, Registry::searchModeMany } },
        shortened, {}, [](const QString&, const QString&) {});
    EXPECT_EQ(view.editor(Registry::offsetInputID), nullptr);
    EXPECT_NE(view.editor(Registry::limitInputID), nullptr);
    EXPECT_EQ(view.editors().size(), shortened.inputFields.size() - 1);
}

TEST_F(AppRequestInputsTest, ThePostHogEventFetchShowsItsFourInputsAndStoresThemAsTyped)
{
    AutomationAppConnector::savePostHogQueryConnection(
        QStringLiteral("phx"), QStringLiteral("12345"), QStringLiteral("eu"));
    store.templateFields.insert(contacts, { { contactEmail, QStringLiteral("Email"), SheetColumnType::email } });
    show(appStep(Registry::postHogAppID, Registry::postHogFetchActionID));
    auto* view = named<AutomationPostHogFetchUserEventsInputView>("posthog-fetch-inputs");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->userField()->lineEdit()->placeholderText(), QStringLiteral("Email or PostHog distinct ID"));
    EXPECT_EQ(view->eventField()->lineEdit()->placeholderText(), QStringLiteral("Any event"));
    EXPECT_EQ(view->daysField()->lineEdit()->text(), QStringLiteral("30"));
    EXPECT_EQ(view->limitField()->lineEdit()->text(), QStringLiteral("20"));
    EXPECT_EQ(view->daysField()->lineEdit()->parentWidget()->width(), 112);
    grabAll(QStringLiteral("app-posthog-fetch-inputs"));

    // The user id takes a record field from its menu; the day count has no menu.
    ASSERT_NE(view->userField()->insertMenu(), nullptr);
    chooseInPicker(
        *view->userField()->insertMenu()->picker(), { QStringLiteral("Trigger record"), QStringLiteral("Email") });
    EXPECT_EQ(draftInput(Registry::distinctIdInputID), AutomationTemplateInsertMenu::tokenForField(contactEmail));
    QTest::keyClicks(view->eventField()->lineEdit(), QStringLiteral("signup"));
    EXPECT_EQ(draftInput(Registry::eventInputID), QStringLiteral("signup"));

    QLineEdit* days = view->daysField()->lineEdit();
    days->selectAll();
    QTest::keyClick(days, Qt::Key_Backspace);
    EXPECT_TRUE(published.last().appInputValues.contains(Registry::lookbackDaysInputID));
    EXPECT_EQ(draftInput(Registry::lookbackDaysInputID), QString());
    EXPECT_EQ(days->placeholderText(), QStringLiteral("30"));
    QTest::keyClicks(view->limitField()->lineEdit(), QStringLiteral("abc"));
    EXPECT_EQ(draftInput(Registry::limitInputID), QStringLiteral("20abc"));

    // Another PostHog request shows the catalogue's inputs instead.
    AutomationAppConnector::savePostHogCaptureConnection(QStringLiteral("phc"), QStringLiteral("eu"));
    form->model().selectAppAction(Registry::postHogTrackActionID);
    settle();
    EXPECT_EQ(named<QWidget>("posthog-fetch-inputs"), nullptr);
    auto* inputs = named<AutomationDraftAppInputValuesView>("app-inputs");
    ASSERT_NE(inputs, nullptr);
    EXPECT_EQ(inputs->dedicatedView(), nullptr);
    EXPECT_FALSE(inputs->editors().isEmpty());
}

TEST_F(AppRequestInputsTest, TheSubredditListLoadsOnceFiltersAndWritesTheChosenName)
{
    show(appStep(Registry::redditAppID, Registry::redditSearchActionID));
    answerRedditConnected();
    auto* field = named<AutomationRedditSubredditField>("app-input-subreddit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->textField()->lineEdit()->placeholderText(), QStringLiteral("Optional, for example startups"));
    EXPECT_EQ(field->textField()->lineEdit()->accessibleName(), QStringLiteral("Subreddit"));
    // The other inputs are the generic ones; typing a name loads nothing.
    EXPECT_NE(named<AutomationAppInputFieldEditor>("app-input-query"), nullptr);
    QTest::keyClicks(field->textField()->lineEdit(), QStringLiteral("rust"));
    EXPECT_EQ(draftInput(Registry::subredditInputID), QStringLiteral("rust"));
    EXPECT_TRUE(store.subredditLoads.isEmpty());
    grabAll(QStringLiteral("app-reddit-inputs"));

    click(field->listButton());
    AutomationRedditSubredditList* list = field->list();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(store.subredditLoads.size(), 1);
    EXPECT_TRUE(list->isLoading());
    EXPECT_EQ(field->listButton()->symbol(), QStringLiteral("arrow.clockwise"));
    EXPECT_FALSE(list->reloadButton()->isVisibleTo(list));
    store.answerSubreddits(0,
        { { subreddit(QStringLiteral("AskReddit"), QStringLiteral("Ask Reddit"), 42),
              subreddit(QStringLiteral("startups"), QStringLiteral("Startups"), std::nullopt) },
            std::nullopt });
    settle();
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(field->listButton()->symbol(), QStringLiteral("list.bullet"));
    ASSERT_EQ(list->shownSubreddits().size(), 2);
    EXPECT_FALSE(list->messageLabel()->isVisibleTo(list));
    // The search text sits 8 inside its box on both sides.
    QLineEdit* search = list->searchField();
    const QRect searchRect = search->geometry();
    EXPECT_EQ(searchRect.left(), 8);
    EXPECT_EQ(search->parentWidget()->width() - (searchRect.right() + 1) + search->textMargins().right(), 8);
    // A row is a plain button: the pointer over it leaves it unfilled.
    {
        QListView* rowsView = list->rowsView();
        const QModelIndex first = rowsView->model()->index(0, 0);
        QImage canvas(rowsView->visualRect(first).size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QStyleOptionViewItem option;
        option.initFrom(rowsView->viewport());
        option.rect = canvas.rect();
        option.state = QStyle::State_Enabled | QStyle::State_MouseOver;
        QPainter painter(&canvas);
        rowsView->itemDelegate()->paint(&painter, option, first);
        painter.end();
        EXPECT_EQ(qAlpha(canvas.pixel(canvas.width() / 2, 1)), 0);
    }
    for (const QImage& image :
        grabInBothAppearances(*list, QStringLiteral("app-reddit-subreddit-list"), { list->size() }))
        EXPECT_FALSE(image.isNull());

    QTest::keyClicks(list->searchField(), QStringLiteral("ask"));
    ASSERT_EQ(list->shownSubreddits().size(), 1);
    EXPECT_EQ(list->shownSubreddits().first().name, QStringLiteral("AskReddit"));
    QTest::keyClicks(list->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(list->shownSubreddits().isEmpty());
    EXPECT_EQ(list->messageLabel()->text(), QStringLiteral("No matching subreddits"));
    list->searchField()->clear();
    EXPECT_EQ(list->shownSubreddits().size(), 2);

    // A rebuild of the form keeps the open list and what it loaded; a row replaces the text.
    store.announceChange();
    settle();
    field = named<AutomationRedditSubredditField>("app-input-subreddit");
    ASSERT_EQ(field->list(), list);
    EXPECT_TRUE(list->isVisible());
    QListView* rows = list->rowsView();
    const QRect second = rows->visualRect(rows->model()->index(1, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, second.center());
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(draftInput(Registry::subredditInputID), QStringLiteral("startups"));
    EXPECT_EQ(field->textField()->lineEdit()->text(), QStringLiteral("startups"));

    // Opened again it shows the same list without asking; Reload asks and shows a failure in
    // place of the rows, keeping the list it had.
    click(field->listButton());
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(store.subredditLoads.size(), 1);
    click(list->reloadButton());
    ASSERT_EQ(store.subredditLoads.size(), 2);
    EXPECT_FALSE(list->messageLabel()->isVisibleTo(list));
    store.answerSubreddits(1, { {}, QStringLiteral("Connect Reddit to choose a subreddit.") });
    settle();
    EXPECT_EQ(list->messageLabel()->text(), QStringLiteral("Connect Reddit to choose a subreddit."));
    EXPECT_TRUE(list->messageLabel()->isVisibleTo(list));
    EXPECT_EQ(list->subreddits().size(), 2);
    click(list->reloadButton());
    store.answerSubreddits(2, { {}, std::nullopt });
    settle();
    EXPECT_EQ(list->messageLabel()->text(), QStringLiteral("No subreddits found"));

    // A step of another app has no subreddit list left over.
    form->model().selectApp(Registry::quorvaneAppID);
    settle();
    EXPECT_EQ(form->findChild<AutomationRedditSubredditList*>(), nullptr);
}

TEST(SubredditRowsTest, TitlesMembersAndTheFilterFollowTheLoadedList)
{
    using List = AutomationRedditSubredditList;
    Subreddit ask;
    ask.name = QStringLiteral("AskReddit");
    ask.title = QStringLiteral("Ask Reddit");
    ask.subscribers = 42;
    Subreddit startups;
    startups.name = QStringLiteral("startups");
    startups.title = QStringLiteral("Startups");
    Subreddit blank;
    blank.name = QStringLiteral("rust");
    blank.title = QStringLiteral("  ");
    EXPECT_TRUE(List::showsSubredditTitle(ask));
    EXPECT_FALSE(List::showsSubredditTitle(startups));
    EXPECT_FALSE(List::showsSubredditTitle(blank));
    EXPECT_EQ(List::membersText(ask), QStringLiteral("42 members"));
    EXPECT_EQ(List::membersText(startups), QString());
    ask.subscribers = 1234567;
    EXPECT_EQ(List::membersText(ask), QStringLiteral("1234567 members"));

    const QList<Subreddit> all { ask, startups, blank };
    const auto names = [](const QList<Subreddit>& rows) {
        QStringList shown;
        for (const Subreddit& row : rows)
            shown.append(row.name);
        return shown;
    };
    EXPECT_EQ(names(List::filteredSubreddits(all, QStringLiteral(" \n"))), names(all));
    EXPECT_EQ(
        names(List::filteredSubreddits(all, QStringLiteral(" ASK "))), QStringList { QStringLiteral("AskReddit") });
    // The title counts too.
    EXPECT_EQ(
        names(List::filteredSubreddits(all, QStringLiteral("k red"))), QStringList { QStringLiteral("AskReddit") });
    EXPECT_TRUE(List::filteredSubreddits(all, QStringLiteral("zzz")).isEmpty());
}

} // namespace
} // namespace zavovoz::testing
