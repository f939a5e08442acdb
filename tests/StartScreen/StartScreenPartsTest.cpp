#include "StartScreen/ConnectedCloudGlyph.h"
#include "StartScreen/EmptyStateView.h"
#include "StartScreen/ProjectBrowserSections.h"
#include "StartScreen/StartCloudStatusControl.h"
#include "StartScreen/StartOptionCard.h"
#include "StartScreen/StartProjectGroupSection.h"

#include <gtest/gtest.h>

namespace zavovoz {
namespace {

using Access = StartScreenItem::Access;
using Kind = StartScreenCloudStatus::Kind;

StartScreenItem item(const QString& title, Access access, const QString& subtitle = QStringLiteral("Cloud project"))
{
    StartScreenItem made;
    made.id = title;
    made.title = title;
    made.subtitle = subtitle;
    made.access = access;
    return made;
}

QStringList titlesOf(const QList<StartScreenItem>& items)
{
    QStringList titles;
    for (const StartScreenItem& entry : items)
        titles.append(entry.title);
    return titles;
}

// Each section as "title: item, item".
QStringList layout(const QList<ProjectBrowserSections::Section>& sections)
{
    QStringList lines;
    for (const auto& section : sections)
        lines.append(section.title + QStringLiteral(": ") + titlesOf(section.items).join(QStringLiteral(", ")));
    return lines;
}

TEST(ProjectBrowserSectionsTest, GroupsCloudItemsByAccessAndNamesTheLocalSectionByWhetherCloudItemsExist)
{
    const StartScreenItem local = item(QStringLiteral("Budget"), Access::local, QStringLiteral("Stored"));
    struct Case {
        QList<StartScreenItem> cloud;
        QList<StartScreenItem> local;
        QStringList expected;
    };
    const QList<Case> cases = {
        { {}, {}, {} },
        { {}, { local }, { "Recent projects: Budget" } },
        // Cached items stand alone: owners and shared items beside them are not shown.
        { { item("Old", Access::cachedCloud), item("Mine", Access::owner), item("Older", Access::cachedCloud) },
            { local }, { "Recent projects: Old, Older", "On this computer: Budget" } },
        { { item("Mine", Access::owner) }, { local }, { "My projects: Mine", "On this computer: Budget" } },
        { { item("Theirs", Access::viewer), item("Mine", Access::owner), item("Team", Access::editor) }, {},
            { "My projects: Mine", "Shared with me: Theirs, Team" } },
    };
    for (const Case& test : cases)
        EXPECT_EQ(layout(ProjectBrowserSections::sections(test.cloud, test.local)), test.expected)
            << test.expected.join('|').toStdString();
    EXPECT_EQ(StartProjectGroupSection::subtitle(1), QStringLiteral("1 saved"));
    EXPECT_EQ(StartProjectGroupSection::subtitle(3), QStringLiteral("3 saved"));
}

TEST(StartCloudStatusControlTest, ConfigurationFollowsTheKindWithTrimmedMessagesAndFallbacks)
{
    struct Case {
        StartScreenCloudStatus status;
        std::optional<QString> title;
        QString help;
    };
    const QList<Case> cases = {
        { { Kind::connected, "Connected to Acme.", std::nullopt }, std::nullopt, {} },
        { { Kind::checking, "Checking", std::nullopt }, std::nullopt, {} },
        { { Kind::signedOut, "", std::nullopt }, QStringLiteral("Sign in"),
            QStringLiteral("Sign in to Zavovoz Cloud") },
        { { Kind::signedOut, "  Sign in to share.\n", QStringLiteral("Sign In") }, QStringLiteral("Sign In"),
            QStringLiteral("Sign in to share.") },
        { { Kind::setupRequired, "", std::nullopt }, QStringLiteral("Set up Cloud"),
            QStringLiteral("Set up Zavovoz Cloud") },
        { { Kind::setupRequired, "Finish setup.", QStringLiteral("Finish Setup") }, QStringLiteral("Finish Setup"),
            QStringLiteral("Finish setup.") },
        // The button title is never used for an unavailable cloud.
        { { Kind::unavailable, " \n ", QStringLiteral("Retry") }, QStringLiteral("Cloud unavailable"),
            QStringLiteral("Retry Zavovoz Cloud") },
    };
    for (const Case& test : cases) {
        const auto config = StartCloudStatusControl::configuration(test.status);
        ASSERT_EQ(config.has_value(), test.title.has_value()) << test.status.message.toStdString();
        if (config) {
            EXPECT_EQ(config->title, *test.title);
            EXPECT_EQ(config->help, test.help);
        }
    }
    EXPECT_EQ(ConnectedCloudGlyph::helpText(QStringLiteral(" \n")), QStringLiteral("Connected to Zavovoz Cloud"));
    EXPECT_EQ(
        ConnectedCloudGlyph::helpText(QStringLiteral(" Connected to Acme. ")), QStringLiteral("Connected to Acme."));
}

TEST(StartCloudStatusControlTest, ConnectedAndCheckingShowNothing)
{
    for (Kind kind : { Kind::connected, Kind::checking }) {
        StartCloudStatusControl control({ kind, QStringLiteral("message"), std::nullopt }, [] {});
        EXPECT_TRUE(control.isHidden());
        EXPECT_EQ(control.layout(), nullptr);
    }
}

TEST(StartOptionCardTest, AccentedCardKeepsItsWashWhileHoveredAndUnnamedCardsKeepTheirTitleInTheIdentifier)
{
    using State = StartOptionCard::State;
    StartOptionCard::Content content { QStringLiteral("Start blank"), QStringLiteral("Build tables from scratch"),
        QStringLiteral("tablecells"), ColorToken(), ColorToken(), true, std::nullopt, std::nullopt };
    const StartOptionCard accented(content, [] {});
    EXPECT_EQ(accented.fill(State::hovered), accented.fill(State::rest));
    EXPECT_NE(accented.outline(State::hovered), accented.outline(State::rest));
    EXPECT_EQ(accented.objectName(), QStringLiteral("start-screen-option-Start blank"));
    content.isAccented = false;
    const StartOptionCard plain(content, [] {});
    EXPECT_NE(plain.fill(State::hovered), plain.fill(State::rest));
}

TEST(EmptyStateViewFilterTest, SearchNeedsSevenItemsAndMatchesTitleOrSubtitleInAnyCase)
{
    const QList<StartScreenItem> items = { item("Sales crm", Access::local, "Stored"),
        item("Budget", Access::local, "CRM export"), item("Roadmap", Access::local, "Stored") };
    EXPECT_EQ(titlesOf(EmptyStateView::filteredItems(items, 7, QStringLiteral("  CRM \n"))),
        QStringList({ "Sales crm", "Budget" }));
    EXPECT_EQ(titlesOf(EmptyStateView::filteredItems(items, 7, QStringLiteral("   "))),
        QStringList({ "Sales crm", "Budget", "Roadmap" }));
    // Six items offer no search: a kept query filters nothing.
    EXPECT_EQ(titlesOf(EmptyStateView::filteredItems(items, 6, QStringLiteral("crm"))),
        QStringList({ "Sales crm", "Budget", "Roadmap" }));
    // The query is one substring, not words.
    EXPECT_TRUE(EmptyStateView::filteredItems(items, 7, QStringLiteral("sales budget")).isEmpty());
}

TEST(EmptyStateViewFilterTest, ContentPrefersItemsOverLoadingAndDropsTakeTheFourSpreadsheetExtensions)
{
    EXPECT_EQ(EmptyStateView::chooseContent(true, true), EmptyStateView::Content::populated);
    EXPECT_EQ(EmptyStateView::chooseContent(false, true), EmptyStateView::Content::loading);
    EXPECT_EQ(EmptyStateView::chooseContent(false, false), EmptyStateView::Content::firstStart);
    for (const char* name : { "a.csv", "a.TSV", "b.XLSX", "c.xlsm" })
        EXPECT_TRUE(EmptyStateView::isImportableDrop(QUrl::fromLocalFile(QStringLiteral("/tmp/") + name))) << name;
    for (const char* name : { "a.txt", "a.ods", "a.xls", "csv" })
        EXPECT_FALSE(EmptyStateView::isImportableDrop(QUrl::fromLocalFile(QStringLiteral("/tmp/") + name))) << name;
}

} // namespace
} // namespace zavovoz
