#include "EmptyStateFixture.h"

#include "DesignSystem/SheetLabel.h"
#include "StartScreen/StartScreenSkeleton.h"
#include "StartScreen/StartSearchField.h"
#include "Store/Models/ProjectLibraryModel.h"

#include <QAbstractAnimation>
#include <QLineEdit>
#include <QMenu>

namespace zavovoz::testing {
namespace {

class EmptyStateViewTest : public EmptyStateFixture {
protected:
    QString subtitleText() const
    {
        auto* label = qobject_cast<QLabel*>(shown(QStringLiteral("start-screen-first-start-subtitle")));
        return label ? label->text() : QString();
    }
    QStringList menuItems() const
    {
        settle();
        QStringList texts;
        if (auto* menu = view->findChild<QMenu*>(QStringLiteral("start-screen-new-project-menu")))
            for (QAction* action : menu->actions())
                texts.append(action->text());
        return texts;
    }
    // The project rows on screen, by title.
    QStringList shownRows() const
    {
        QStringList titles;
        for (const StartScreenItem& entry : view->inputs().localItems)
            if (shown(QStringLiteral("start-screen-project-row-") + entry.id))
                titles.append(entry.title);
        return titles;
    }
    void typeSearch(const QString& text)
    {
        auto* field = view->findChild<StartSearchField*>();
        ASSERT_NE(field, nullptr);
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
        QCoreApplication::processEvents();
    }
};

TEST_F(EmptyStateViewTest, EmptyLibrarySignedOutShowsTheFirstStartAndItsBlankCardMakesAProjectOnDisk)
{
    signedOutAndLoaded();
    showView();
    EXPECT_EQ(view->content(), EmptyStateView::Content::firstStart);
    EXPECT_EQ(subtitleText(), QStringLiteral("No account needed - your projects stay on this computer."));
    EXPECT_NE(shown(QStringLiteral("start-screen-cloud-connection-chip")), nullptr);
    EXPECT_EQ(view->findChildren<QWidget*>(QStringLiteral("start-screen-cloud-connection-chip")).size(), 1)
        << "only the status control, no connected glyph";

    click(shown(QStringLiteral("start-screen-zad-card")));
    EXPECT_EQ(zadStarts, 1);

    click(shown(QStringLiteral("start-screen-blank-project-row")));
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID().has_value(); }));
    EXPECT_EQ(libraryNames(), QStringList({ "Untitled" }));
    EXPECT_EQ(store->statusText(), QStringLiteral("New project"));
}

TEST_F(EmptyStateViewTest, LoadingShowsTheSkeletonOnlyWhileNoItemExists)
{
    identity.setHasLoadedInitialCloudData(false);
    showView();
    ASSERT_TRUE(view->inputs().isLoading);
    EXPECT_EQ(view->content(), EmptyStateView::Content::loading);
    EXPECT_NE(shown(QStringLiteral("start-screen-loading-skeleton")), nullptr);

    addProjects({ QStringLiteral("Budget") });
    rerender();
    EXPECT_EQ(view->content(), EmptyStateView::Content::populated) << "items win over loading";
    EXPECT_EQ(shown(QStringLiteral("start-screen-loading-skeleton")), nullptr);
    // The skeleton leaves as a fading picture of itself, which takes no pointer.
    QWidget* leaving = find(QStringLiteral("start-screen-leaving-content"));
    ASSERT_NE(leaving, nullptr);
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("start-screen-leaving-content")) == nullptr; }));
}

TEST_F(EmptyStateViewTest, ReducedMotionKeepsTheSkeletonStill)
{
    StartScreenSkeleton still(true);
    still.show();
    EXPECT_FALSE(still.isPulsing());
    EXPECT_DOUBLE_EQ(still.currentOpacity(), 0.55);
    StartScreenSkeleton pulsing(false);
    pulsing.show();
    EXPECT_TRUE(pulsing.isPulsing());
}

TEST_F(EmptyStateViewTest, TheSkeletonEasesUpAndDownInOnePointOneSecondsEachWay)
{
    StartScreenSkeleton pulsing(false);
    pulsing.show();
    auto* pulse = pulsing.findChild<QAbstractAnimation*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(pulse, nullptr);
    pulse->pause();
    // An ease-in-out each way slows into both turns: 50 ms either side of the top is still at it.
    const struct {
        int ms;
        qreal opacity;
    } moments[] = { { 0, 0.4 }, { 550, 0.625 }, { 1050, 0.85 }, { 1100, 0.85 }, { 1150, 0.85 }, { 1650, 0.625 },
        { 2200, 0.4 }, { 2750, 0.625 } };
    for (const auto& moment : moments) {
        pulse->setCurrentTime(moment.ms);
        EXPECT_NEAR(pulsing.currentOpacity(), moment.opacity, 0.005) << moment.ms;
    }
}

TEST_F(EmptyStateViewTest, LocalProjectsAreListedAndARowOpensItsProject)
{
    signedOutAndLoaded();
    addProjects({ QStringLiteral("Budget"), QStringLiteral("Roadmap") });
    showView();
    EXPECT_EQ(view->content(), EmptyStateView::Content::populated);
    EXPECT_NE(shown(QStringLiteral("start-screen-project-section-Recent projects")), nullptr);
    EXPECT_EQ(shownRows().size(), 2);
    EXPECT_NE(shown(QStringLiteral("start-screen-drop-hint-populated")), nullptr);
    EXPECT_EQ(view->findChild<StartSearchField*>(), nullptr) << "two projects offer no search";

    const StartScreenItem budget = *std::find_if(view->inputs().localItems.cbegin(), view->inputs().localItems.cend(),
        [](const StartScreenItem& entry) { return entry.title == QLatin1String("Budget"); });
    click(shown(QStringLiteral("start-screen-project-row-") + budget.id));
    ASSERT_TRUE(waitUntil([&] { return store->activeProjectID() == budget.source.id; }));
    EXPECT_EQ(store->workbook().name(), QStringLiteral("Budget"));
}

TEST_F(EmptyStateViewTest, SearchFiltersFromSevenProjectsAndSaysWhenNothingMatches)
{
    signedOutAndLoaded();
    addProjects({ "Sales CRM", "CRM archive", "Budget", "Roadmap", "Hiring", "Inventory" });
    showView();
    EXPECT_EQ(view->findChild<StartSearchField*>(), nullptr) << "six projects";
    view->setSearchText(QStringLiteral("crm"));
    EXPECT_EQ(shownRows().size(), 6) << "a kept query does not filter six projects";

    addProjects({ "Events" });
    rerender();
    auto* field = view->findChild<StartSearchField*>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->width(), 220);
    EXPECT_EQ(field->text(), QStringLiteral("crm")) << "the kept text filters again";
    EXPECT_EQ(shownRows().size(), 2);
    EXPECT_TRUE(shownRows().contains(QStringLiteral("Sales CRM")));
    EXPECT_TRUE(shownRows().contains(QStringLiteral("CRM archive")));
    EXPECT_EQ(shown(QStringLiteral("start-screen-drop-hint-populated")), nullptr) << "searching hides the hint";

    typeSearch(QStringLiteral("   "));
    EXPECT_EQ(shownRows().size(), 7);
    EXPECT_NE(shown(QStringLiteral("start-screen-drop-hint-populated")), nullptr);

    typeSearch(QStringLiteral(" zebra "));
    EXPECT_TRUE(shownRows().isEmpty());
    auto* noMatch = qobject_cast<QLabel*>(shown(QStringLiteral("start-screen-no-matches-text")));
    ASSERT_NE(noMatch, nullptr);
    EXPECT_EQ(noMatch->text(), QStringLiteral("No projects match \u201Czebra\u201D"));

    click(field->clearButton());
    EXPECT_TRUE(view->searchText().isEmpty());
    EXPECT_EQ(shownRows().size(), 7);
    EXPECT_FALSE(field->clearButton()->isVisible());
}

TEST_F(EmptyStateViewTest, SignedOutAndSignedInThroughTheIdentityService)
{
    signedOutAndLoaded();
    showView();
    auto* status = shown(QStringLiteral("start-screen-cloud-connection-chip"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(view->inputs().cloudStatus.kind, StartScreenCloudStatus::Kind::signedOut);
    click(status);
    EXPECT_EQ(cloudSetups, 1);
    addProjects({ QStringLiteral("Budget") });
    rerender();
    EXPECT_EQ(menuItems(), QStringList({ "Blank project", "Import a file", "From a template" }));

    teamMember();
    rerender();
    ASSERT_EQ(view->inputs().cloudStatus.kind, StartScreenCloudStatus::Kind::connected);
    EXPECT_EQ(
        menuItems(), QStringList({ "Describe with Zad AI", "Blank project", "Import a file", "From a template" }));
    auto* glyph = qobject_cast<QAbstractButton*>(shown(QStringLiteral("start-screen-cloud-connection-chip")));
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->toolTip(), QStringLiteral("Connected to Acme. New projects save to Cloud."));
    click(glyph);
    EXPECT_EQ(settingsShown, 1);
}

TEST_F(EmptyStateViewTest, ConnectedFirstStartOffersZadWithoutACallToAction)
{
    teamMember();
    showView();
    EXPECT_EQ(view->content(), EmptyStateView::Content::firstStart);
    EXPECT_EQ(subtitleText(), QStringLiteral("Start a new project to organize your work."));
    auto* zad = shown(QStringLiteral("start-screen-zad-card"));
    ASSERT_NE(zad, nullptr);
    ASSERT_EQ(view->inputs().cloudStatus.kind, StartScreenCloudStatus::Kind::connected);
    QStringList texts;
    for (QLabel* label : zad->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_FALSE(texts.contains(QStringLiteral("Try")));

    signIn->signedIn = false;
    identity.setCloudAccount(std::nullopt);
    rerender();
    texts.clear();
    zad = shown(QStringLiteral("start-screen-zad-card"));
    ASSERT_NE(zad, nullptr);
    for (QLabel* label : zad->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Try")));
}

} // namespace
} // namespace zavovoz::testing
