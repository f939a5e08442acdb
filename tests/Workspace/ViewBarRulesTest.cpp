// The view bar's pure rules: summaries, tabs and "More", the popovers' column lists, the
// compact width, the hover bookkeeping and the search field's state machine.
#include "Workspace/ViewBar/ViewBarRules.h"
#include "Model/Cell.h"
#include "Support/UuidText.h"
#include "Workspace/ViewBar/ViewSearchState.h"

#include <gtest/gtest.h>

#include <functional>

namespace zavovoz {
namespace {

// Four fields: "Name", "City", an unnamed third (titled "C") and "Age".
SpreadsheetSheet table(qint64 columns = 4)
{
    SpreadsheetSheet::CellMap cells;
    cells.insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("Name")));
    cells.insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("City")));
    cells.insert(CellAddress(1, 4), Cell::fromRawValue(QStringLiteral("Age")));
    const SheetView view = SheetView::makeDefault();
    return SpreadsheetSheet(UuidText::createOrdered(), QStringLiteral("People"), cells, 5, columns, {}, {}, {}, {}, {},
        true, { view }, view.id);
}

ViewFilterRule filter(qint64 column, ViewFilterOperation operation, const QString& value)
{
    return ViewFilterRule(UuidText::createOrdered(), column, operation, value);
}

ViewSortRule sort(qint64 column)
{
    return ViewSortRule { UuidText::createOrdered(), column, ViewSortDirection::ascending };
}

TEST(ViewBarRulesTest, FilterSummaryCountsTheDistinctFieldsOfTheRulesInEffect)
{
    using Op = ViewFilterOperation;
    const struct Case {
        const char* name;
        QList<ViewFilterRule> filters;
        ViewBarSummary summary;
    } cases[] = {
        { "none", {}, { "Filter", "Filter" } },
        { "only rules without a value", { filter(1, Op::contains, ""), filter(2, Op::equals, "   ") },
            { "Filter", "Filter" } },
        { "a rule that needs no value", { filter(2, Op::isEmpty, "") }, { "Filtered", "Filtered by City" } },
        { "two rules on one field", { filter(1, Op::contains, "a"), filter(1, Op::notContains, "z") },
            { "Filtered", "Filtered by Name" } },
        { "an unnamed field by its letters", { filter(3, Op::isNotEmpty, "") }, { "Filtered", "Filtered by C" } },
        { "three rules on two fields",
            { filter(1, Op::contains, "a"), filter(4, Op::greaterThan, "3"), filter(1, Op::equals, "Ada") },
            { "2 filters", "Filtered by 2 fields" } },
        { "the first field is the one not in effect", { filter(2, Op::contains, ""), filter(4, Op::lessThan, "9") },
            { "Filtered", "Filtered by Age" } },
    };
    const SpreadsheetSheet people = table();
    for (const Case& c : cases) {
        SheetView view = SheetView::makeDefault();
        view.filters = c.filters;
        EXPECT_EQ(ViewBarRules::filterSummary(people, view), c.summary) << c.name;
    }
}

TEST(ViewBarRulesTest, SortAndHiddenSummariesCountEveryRuleAndEveryStoredColumn)
{
    const SpreadsheetSheet people = table();
    const struct SortCase {
        QList<ViewSortRule> sorts;
        ViewBarSummary summary;
    } sorts[] = {
        { {}, { "Sort", "Sort" } },
        { { sort(2) }, { "Sorted", "Sorted by City" } },
        { { sort(2), sort(2) }, { "Sorted", "Sorted by City" } },
        { { sort(1), sort(4), sort(3) }, { "3 sorts", "Sorted by 3 fields" } },
    };
    for (const SortCase& c : sorts) {
        SheetView view = SheetView::makeDefault();
        view.sorts = c.sorts;
        EXPECT_EQ(ViewBarRules::sortSummary(people, view), c.summary) << c.summary.longTitle.toStdString();
    }
    const struct HiddenCase {
        QSet<qint64> hidden;
        ViewBarSummary summary;
    } hidden[] = {
        { {}, { "Hide fields", "Hide fields" } },
        { { 3 }, { "1 hidden", "1 hidden field" } },
        { { 1, 2, 9 }, { "3 hidden", "3 hidden fields" } },
    };
    for (const HiddenCase& c : hidden) {
        SheetView view = SheetView::makeDefault();
        view.hiddenColumns = c.hidden;
        EXPECT_EQ(ViewBarRules::hiddenFieldsSummary(view), c.summary) << c.summary.longTitle.toStdString();
    }
    const ViewBarSummary summary { "2 filters", "Filtered by 2 fields" };
    EXPECT_EQ(summary.shown(true), "2 filters");
    EXPECT_EQ(summary.shown(false), "Filtered by 2 fields");
}

TEST(ViewBarRulesTest, TheActiveViewAlwaysHasATabAndTheRestGoToMore)
{
    QList<SheetView> views;
    for (int i = 1; i <= 5; ++i) {
        SheetView view = SheetView::makeDefault();
        view.name = QString::number(i);
        view.isDefault = i == 1;
        views.append(view);
    }
    auto names = [](const QList<SheetView>& list) {
        QStringList shown;
        for (const SheetView& view : list)
            shown.append(view.name);
        return shown.join(QLatin1Char(','));
    };
    const struct Case {
        const char* name;
        qsizetype viewCount;
        int active; // index in views, -1 for an id no view has
        int limit;
        QString tabs;
        QString more;
    } cases[] = {
        { "fourth of five at full width", 5, 3, 2, "1,4", "2,3,5" },
        { "fourth of five while compact", 5, 3, 1, "4", "1,2,3,5" },
        { "first view active", 5, 0, 2, "1,2", "3,4,5" },
        { "second view active", 5, 1, 2, "1,2", "3,4,5" },
        { "one view", 1, 0, 2, "1", "" },
        { "two views at full width", 2, 1, 2, "1,2", "" },
        { "two views while compact", 2, 1, 1, "2", "1" },
        { "a limit below one counts as one", 3, 2, 0, "3", "1,2" },
        { "an active id no view has", 3, -1, 2, "1,2", "3" },
    };
    for (const Case& c : cases) {
        const QList<SheetView> list = views.mid(0, c.viewCount);
        const QUuid active = c.active < 0 ? QUuid::createUuid() : list.at(c.active).id;
        EXPECT_EQ(names(ViewBarRules::visibleViews(list, active, c.limit)), c.tabs) << c.name;
        EXPECT_EQ(names(ViewBarRules::overflowViews(list, active, c.limit)), c.more) << c.name;
    }
}

TEST(ViewBarRulesTest, CompactBelow680AndThePopoversColumnsFollowTheViewOrder)
{
    EXPECT_TRUE(ViewBarRules::isCompact(679));
    EXPECT_FALSE(ViewBarRules::isCompact(680));
    EXPECT_EQ(ViewBarRules::tabLimit(true), 1);
    EXPECT_EQ(ViewBarRules::tabLimit(false), 2);
    EXPECT_EQ(ViewBarRules::tabTitleWidth(true), 112);
    EXPECT_EQ(ViewBarRules::tabTitleWidth(false), 180);

    const struct Case {
        const char* name;
        qint64 columns;
        QList<qint64> order;
        QList<qint64> ordered;
    } cases[] = {
        { "no order", 4, {}, { 1, 2, 3, 4 } },
        { "the order first, then the rest", 4, { 3, 1 }, { 3, 1, 2, 4 } },
        { "entries past the table dropped", 4, { 7, 2, 0 }, { 2, 1, 3, 4 } },
        { "a repeated entry once", 4, { 4, 4, 1 }, { 4, 1, 2, 3 } },
        { "a table without columns offers column 1", 0, { 2 }, { 1 } },
    };
    for (const Case& c : cases) {
        const SpreadsheetSheet people = table(c.columns);
        SheetView view = SheetView::makeDefault();
        view.columnOrder = c.order;
        EXPECT_EQ(ViewBarRules::orderedColumns(people, view), c.ordered) << c.name;
    }
    EXPECT_EQ(ViewBarRules::allColumns(table(0)), (QList<qint64> { 1 }));
    EXPECT_EQ(ViewBarRules::allColumns(table(3)), (QList<qint64> { 1, 2, 3 }));
    EXPECT_EQ(ViewBarRules::distinctInOrder({ 3, 1, 3, 2, 1 }), (QList<qint64> { 3, 1, 2 }));
}

TEST(ViewBarRulesTest, ALateLeaveNeverClearsTheControlThePointerEntered)
{
    using C = ViewControl;
    const struct Case {
        const char* name;
        QList<std::pair<C, bool>> reports;
        std::optional<C> hovered;
    } cases[] = {
        { "filter to sort, leave first", { { C::filter, true }, { C::filter, false }, { C::sort, true } }, C::sort },
        { "filter to sort, enter first", { { C::filter, true }, { C::sort, true }, { C::filter, false } }, C::sort },
        { "in and out", { { C::search, true }, { C::search, false } }, std::nullopt },
        { "a leave of a control never entered", { { C::sort, false } }, std::nullopt },
    };
    for (const Case& c : cases) {
        ViewBarHoverTracker tracker;
        for (const auto& [control, inside] : c.reports)
            tracker.setHovered(control, inside);
        EXPECT_EQ(tracker.hovered(), c.hovered) << c.name;
    }
}

TEST(ViewBarRulesTest, SearchOpensOnRequestFirstEscapeClearsSecondCloses)
{
    using R = ViewSearchState::Reaction;
    // One event of the field: what it asks for and how the field stands afterwards.
    struct Step {
        const char* event;
        QString text; // the view's search text when the event arrives
        R reaction;
        bool expanded;
        bool focused;
    };
    auto run = [](const char* name, const QList<Step>& steps) {
        ViewSearchState state;
        for (const Step& step : steps) {
            const QString event = QString::fromLatin1(step.event);
            R reaction;
            if (event == "expand")
                reaction = state.expand();
            else if (event == "clear")
                reaction = state.clear();
            else if (event == "escape")
                reaction = state.escape(step.text);
            else if (event == "return")
                reaction = state.returnPressed();
            else if (event == "focus in")
                state.focusChanged(true, step.text);
            else if (event == "focus out")
                state.focusChanged(false, step.text);
            else if (event == "text")
                state.searchTextChanged(step.text);
            else if (event == "reset")
                state.reset(step.text);
            EXPECT_EQ(reaction, step.reaction) << name << ": " << step.event;
            EXPECT_EQ(state.isExpanded(), step.expanded) << name << ": " << step.event;
            EXPECT_EQ(state.isFocused(), step.focused) << name << ": " << step.event;
        }
    };
    const R none;
    const R focus { false, false, true };
    const R clearAndFocus { true, false, true };
    const R release { false, true, false };
    run("empty field: one Escape closes",
        { { "expand", "", focus, true, false }, { "focus in", "", none, true, true },
            { "escape", "", release, false, false } });
    run("with text: the first Escape clears and keeps focus, the second closes",
        { { "expand", "", focus, true, false }, { "focus in", "", none, true, true },
            { "text", "ad", none, true, true }, { "escape", "ad", clearAndFocus, true, true },
            { "text", "", none, true, true }, { "escape", "", release, false, false } });
    run("Return with text keeps the field open",
        { { "expand", "", focus, true, false }, { "focus in", "", none, true, true },
            { "return", "ad", release, true, true }, { "focus out", "ad", none, true, false } });
    run("Return with an empty field closes it",
        { { "expand", "", focus, true, false }, { "focus in", "", none, true, true },
            { "return", "", release, true, true }, { "focus out", "", none, false, false } });
    run("text emptied elsewhere while unfocused closes",
        { { "expand", "", focus, true, false }, { "text", "", none, false, false } });
    run("the clear button keeps the field open",
        { { "expand", "", focus, true, false }, { "focus in", "", none, true, true },
            { "focus out", "ab", none, true, false }, { "clear", "ab", clearAndFocus, true, false } });
    run("a switch to a view with text keeps it open, unfocused",
        { { "expand", "", focus, true, false }, { "focus in", "", none, true, true },
            { "reset", "x", none, true, false } });
    run("a switch to a view without text closes it",
        { { "expand", "", focus, true, false }, { "focus in", "", none, true, true },
            { "reset", "", none, false, false } });

    ViewSearchState idle;
    EXPECT_FALSE(idle.isVisible(QString()));
    // A view with search text shows the open field, focused or not; spaces count.
    EXPECT_TRUE(idle.isVisible(QStringLiteral(" ")));
    EXPECT_EQ(idle.appeared(), none);
    idle.expand();
    EXPECT_EQ(idle.appeared(), focus);
}

} // namespace
} // namespace zavovoz
