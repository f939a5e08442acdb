// The value picker's tree over real option lists and JSON samples: the root groups, a step's
// JSON response opened into members, results and counts with their tokens, previews, the
// search, the exact match and a picker's drilling and going back.
#include "Automation/AutomationTemplateRenderer.h"
#include "AutomationEditor/ValuePicker/AutomationValuePickerContent.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zavovoz::testing {
namespace {

using Node = AutomationValuePickerNode;
using Content = AutomationValuePickerContent;

QStringList nodeTitles(const QList<Node>& nodes)
{
    QStringList shown;
    for (const Node& node : nodes)
        shown.append(node.title);
    return shown;
}

const Node& childRow(const Node& node, const QString& title)
{
    for (const Node& found : node.children)
        if (found.title == title)
            return found;
    ADD_FAILURE() << "no row " << title.toStdString() << " under " << node.title.toStdString();
    static const Node none;
    return none;
}

class ValuePickerTreeTest : public ::testing::Test {
protected:
    AutomationActionOutputOption httpStep(const std::optional<QString>& sample, qint64 index = 1) const
    {
        AutomationActionOutputOption option;
        option.actionID = stepID;
        option.actionIndex = index;
        option.actionKind = AutomationActionKind::httpRequest;
        option.actionTitle = QStringLiteral("Send HTTP request");
        option.systemImage = QStringLiteral("network");
        option.sampleValue = sample;
        return option;
    }
    // The step's source node, for a step with this sample.
    Node stepSource(const std::optional<QString>& sample) const
    {
        AutomationTemplateTokenSources sources;
        sources.actionOutputOptions = { httpStep(sample) };
        const QList<Node> roots = Content::rootNodes(sources);
        EXPECT_EQ(roots.size(), 1);
        return roots.isEmpty() || roots.first().children.isEmpty() ? Node() : roots.first().children.first();
    }
    Node payloadSource(const QString& sample) const
    {
        AutomationTemplateTokenSources sources;
        sources.triggerOutputOptions = { { AutomationTriggerOutputSource::webhookPayload, sample } };
        return Content::rootNodes(sources).first().children.first();
    }
    QString stepToken(const AutomationJSONPath& path) const
    {
        return AutomationTemplateRenderer::stepOutputToken(stepID, path);
    }

    const QUuid stepID = QUuid::createUuid();
    const QUuid amount = QUuid::createUuid();
};

TEST_F(ValuePickerTreeTest, RootGroupsFollowTheOptionLists)
{
    EXPECT_TRUE(Content::rootNodes({}).isEmpty());

    AutomationTemplateTokenSources sources;
    sources.fieldOptions = { { amount, QStringLiteral("Amount"), SheetColumnType::number } };
    QList<Node> roots = Content::rootNodes(sources);
    ASSERT_EQ(roots.size(), 1);
    const Node& record = roots.first();
    EXPECT_EQ(record.id, QStringLiteral("group:record"));
    EXPECT_EQ(record.title, QStringLiteral("Trigger record"));
    EXPECT_EQ(record.preview, QStringLiteral("1 field"));
    EXPECT_FALSE(record.selection);
    ASSERT_EQ(record.children.size(), 1);
    const Node& field = record.children.first();
    EXPECT_EQ(field.id, QStringLiteral("field:") + UuidText::format(amount));
    EXPECT_EQ(field.subtitle, QStringLiteral("Trigger record"));
    EXPECT_EQ(field.preview, presentation(SheetColumnType::number).title);
    EXPECT_EQ(field.systemImage, presentation(SheetColumnType::number).systemImageName);
    ASSERT_TRUE(field.isSelectable());
    EXPECT_EQ(field.selection->templateToken(), QStringLiteral("{{field:") + UuidText::format(amount) + u"}}"_qs);

    sources.triggerOutputOptions = { {} };
    sources.actionOutputOptions = { httpStep(std::nullopt), httpStep(std::nullopt, 2) };
    roots = Content::rootNodes(sources);
    EXPECT_EQ(nodeTitles(roots),
        (QStringList {
            QStringLiteral("Trigger record"), QStringLiteral("Trigger payload"), QStringLiteral("Previous actions") }));
    EXPECT_EQ(roots.at(1).preview, QStringLiteral("1 source"));
    EXPECT_EQ(roots.at(2).preview, QStringLiteral("2 results"));
    EXPECT_EQ(roots.at(2).children.first().subtitle, QStringLiteral("Action 1: Send HTTP request"));
}

TEST_F(ValuePickerTreeTest, AJsonResponseOpensIntoMembersResultsAndCounts)
{
    const Node source = stepSource(QStringLiteral(R"({"ok": true, "items": [{"id": 1}, {"id": 2}]})"));
    EXPECT_EQ(source.id, QStringLiteral("action:") + UuidText::format(stepID) + u":response"_qs);
    EXPECT_EQ(source.title, QStringLiteral("HTTP response"));
    EXPECT_EQ(source.preview, QStringLiteral("2 values"));
    EXPECT_EQ(nodeTitles(source.children),
        (QStringList { QStringLiteral("Whole response"), QStringLiteral("items"), QStringLiteral("ok") }));
    EXPECT_EQ(source.children.first().selection->templateToken(), AutomationTemplateRenderer::stepOutputToken(stepID));

    const Node& ok = childRow(source, QStringLiteral("ok"));
    EXPECT_EQ(ok.preview, QStringLiteral("True"));
    EXPECT_EQ(ok.systemImage, QStringLiteral("checkmark.circle"));

    const AutomationJSONPath items { { AutomationJSONPathSegment::key(QStringLiteral("items")) } };
    const Node& list = childRow(source, QStringLiteral("items"));
    EXPECT_EQ(list.preview, QStringLiteral("2 results"));
    EXPECT_EQ(list.id, source.id + u':' + *items.encodedToken());
    EXPECT_EQ(nodeTitles(list.children),
        (QStringList { QStringLiteral("First result"), QStringLiteral("Number of results"), QStringLiteral("Result 1"),
            QStringLiteral("Result 2"), QStringLiteral("All results") }));
    const Node& count = childRow(list, QStringLiteral("Number of results"));
    EXPECT_EQ(count.preview, QStringLiteral("2"));
    EXPECT_EQ(count.id, list.id + u":count"_qs);
    EXPECT_EQ(count.selection->templateToken(), stepToken(items.appending(AutomationJSONPathSegment::count())));
    EXPECT_EQ(childRow(list, QStringLiteral("All results")).selection->templateToken(), stepToken(items));

    const Node& first = childRow(list, QStringLiteral("First result"));
    EXPECT_EQ(childRow(first, QStringLiteral("id")).selection->templateToken(),
        stepToken(items.appending(AutomationJSONPathSegment::firstItem())
                      .appending(AutomationJSONPathSegment::key(QStringLiteral("id")))));
    const Node& result = childRow(list, QStringLiteral("Result 1"));
    EXPECT_EQ(nodeTitles(result.children), (QStringList { QStringLiteral("id"), QStringLiteral("All values here") }));
    const Node& id = childRow(result, QStringLiteral("id"));
    EXPECT_EQ(id.preview, QStringLiteral("1"));
    EXPECT_EQ(id.subtitle, QStringLiteral("HTTP response > items > Result 1"));
    EXPECT_EQ(id.selection->templateToken(),
        stepToken(items.appending(AutomationJSONPathSegment::index(0))
                      .appending(AutomationJSONPathSegment::key(QStringLiteral("id")))));
    // The same sample always gives the same tree, ids included.
    EXPECT_EQ(stepSource(QStringLiteral(R"({"ok": true, "items": [{"id": 1}, {"id": 2}]})")), source);
}

TEST_F(ValuePickerTreeTest, ListsShowFiveResultsAtMost)
{
    const Node seven = stepSource(QStringLiteral("[1, 2, 3, 4, 5, 6, 7]"));
    const Node& value = childRow(seven, QStringLiteral("Value"));
    EXPECT_EQ(value.preview, QStringLiteral("7 results"));
    EXPECT_EQ(nodeTitles(value.children),
        (QStringList { QStringLiteral("First result"), QStringLiteral("Number of results"), QStringLiteral("Result 1"),
            QStringLiteral("Result 2"), QStringLiteral("Result 3"), QStringLiteral("Result 4"),
            QStringLiteral("Result 5"), QStringLiteral("All results") }));
    EXPECT_EQ(childRow(value, QStringLiteral("Number of results")).preview, QStringLiteral("7"));

    const Node empty = stepSource(QStringLiteral("[]"));
    const Node& none = childRow(empty, QStringLiteral("Value"));
    EXPECT_EQ(nodeTitles(none.children),
        (QStringList { QStringLiteral("Number of results"), QStringLiteral("All results") }));
    EXPECT_EQ(none.children.first().preview, QStringLiteral("0"));
    EXPECT_EQ(none.children.last().preview, QStringLiteral("0 results"));
}

TEST_F(ValuePickerTreeTest, ScalarsTextsAndMissingSamplesPreviewAsTheySay)
{
    const Node number = payloadSource(QStringLiteral("42"));
    EXPECT_EQ(nodeTitles(number.children), (QStringList { QStringLiteral("Whole payload"), QStringLiteral("Value") }));
    EXPECT_EQ(number.children.last().preview, QStringLiteral("42"));
    EXPECT_EQ(number.children.last().selection->templateToken(), number.children.first().selection->templateToken());
    EXPECT_EQ(number.children.first().selection->templateToken(), QStringLiteral("{{trigger:webhook:payload}}"));

    const Node blank = payloadSource(QStringLiteral("{\"gone\": null}"));
    EXPECT_EQ(childRow(blank, QStringLiteral("gone")).preview, QStringLiteral("Blank"));
    EXPECT_EQ(childRow(blank, QStringLiteral("gone")).systemImage, QStringLiteral("minus.circle"));

    const Node body = stepSource(QStringLiteral("Status: 200\nBody:\n{\"name\": \"Ada\"}"));
    EXPECT_EQ(childRow(body, QStringLiteral("name")).preview, QStringLiteral("Ada"));

    const QString eighty(80, u'x');
    EXPECT_EQ(Content::textPreview(eighty), eighty);
    EXPECT_EQ(Content::textPreview(QString(100, u'y')), QString(77, u'y') + u"..."_qs);
    EXPECT_EQ(Content::textPreview(QStringLiteral("  two\nlines\r\n ")), QStringLiteral("two lines"));
    EXPECT_EQ(Content::textPreview(QString(79, u'a') + u"😀😀"_qs), QString(77, u'a') + u"..."_qs);

    // A sample that is not JSON: its text as preview, and no parts to choose.
    const Node text = stepSource(QStringLiteral("plain words"));
    EXPECT_EQ(text.preview, QStringLiteral("plain words"));
    EXPECT_EQ(nodeTitles(text.children),
        (QStringList {
            QStringLiteral("Whole response"), QStringLiteral("Test Action 1 first to choose individual values") }));

    const Node missing = payloadSource(QString());
    EXPECT_FALSE(missing.preview);
    ASSERT_EQ(missing.children.size(), 2);
    EXPECT_TRUE(missing.children.first().isSelectable());
    const Node& unavailable = missing.children.last();
    EXPECT_EQ(unavailable.title, QStringLiteral("Send a test request to choose individual values"));
    EXPECT_TRUE(unavailable.isDisabled);
    EXPECT_EQ(unavailable.systemImage, QStringLiteral("play.circle"));
}

TEST_F(ValuePickerTreeTest, SearchAndExactMatchWalkTheWholeTree)
{
    AutomationTemplateTokenSources sources;
    sources.fieldOptions = { { amount, QStringLiteral("Amount"), SheetColumnType::number } };
    sources.triggerOutputOptions = { { AutomationTriggerOutputSource::webhookPayload, QString() } };
    sources.actionOutputOptions = { httpStep(QStringLiteral(R"({"total": 3})")), httpStep(std::nullopt, 3) };
    sources.actionOutputOptions[1].actionID = QUuid::createUuid();
    const QList<Node> roots = Content::rootNodes(sources);

    EXPECT_EQ(Content::searchResults(roots, QStringLiteral("  \n")), roots);
    const QList<Node> http = Content::searchResults(roots, QStringLiteral("HTTP"));
    QStringList found = nodeTitles(http);
    EXPECT_TRUE(found.startsWith(QStringLiteral("HTTP response")));
    EXPECT_TRUE(found.contains(QStringLiteral("total")));
    EXPECT_TRUE(found.contains(QStringLiteral("Test Action 3 first to choose individual values")));
    EXPECT_FALSE(found.contains(QStringLiteral("Amount")));
    for (const Node& node : http) {
        EXPECT_TRUE(node.id.startsWith(QStringLiteral("search:")));
        EXPECT_TRUE(node.subtitle.has_value()) << node.title.toStdString();
    }
    EXPECT_TRUE(Content::searchResults(roots, QStringLiteral("nothing like it")).isEmpty());

    const auto whole = Content::exactMatch(QStringLiteral("  whole payload "), roots);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->selection->templateToken(), QStringLiteral("{{trigger:webhook:payload}}"));
    EXPECT_EQ(
        Content::exactMatch(QStringLiteral("AMOUNT"), roots)->id, QStringLiteral("field:") + UuidText::format(amount));
    EXPECT_FALSE(Content::exactMatch(QStringLiteral("Test Action 3 first to choose individual values"), roots));
    EXPECT_FALSE(Content::exactMatch(QStringLiteral(" "), roots));
    EXPECT_EQ(Content::firstSelectableNode(roots)->title, QStringLiteral("Amount"));
}

TEST_F(ValuePickerTreeTest, APickerDrillsInSearchesAndGoesBack)
{
    AutomationTemplateTokenSources sources;
    sources.actionOutputOptions = { httpStep(QStringLiteral(R"({"items": [{"id": 1}]})")) };
    Content picker(Content::rootNodes(sources), QString());
    EXPECT_EQ(picker.title(), QStringLiteral("Choose value"));
    EXPECT_FALSE(picker.canGoBack());

    EXPECT_FALSE(picker.choose(picker.visibleNodes().first()));
    EXPECT_FALSE(picker.choose(childRow(picker.path().last(), QStringLiteral("HTTP response"))));
    EXPECT_FALSE(picker.choose(childRow(picker.path().last(), QStringLiteral("items"))));
    EXPECT_EQ(picker.title(), QStringLiteral("items"));
    EXPECT_TRUE(picker.canGoBack());

    // A search covers the whole tree and hides Back; clearing it brings the level back.
    picker.setSearchText(QStringLiteral("id"));
    EXPECT_EQ(picker.title(), QStringLiteral("Search results"));
    EXPECT_FALSE(picker.canGoBack());
    picker.setSearchText(QStringLiteral("   "));
    EXPECT_EQ(picker.title(), QStringLiteral("items"));

    // Opening a found row replaces the search by its children.
    picker.setSearchText(QStringLiteral("result 1"));
    const QList<Node> found = picker.visibleNodes();
    const auto result = std::find_if(
        found.begin(), found.end(), [](const Node& node) { return node.title == QStringLiteral("Result 1"); });
    ASSERT_NE(result, found.end());
    EXPECT_FALSE(picker.choose(*result));
    EXPECT_TRUE(picker.searchText().isEmpty());
    EXPECT_EQ(picker.title(), QStringLiteral("Result 1"));
    const auto chosen = picker.choose(childRow(picker.path().last(), QStringLiteral("id")));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->kind(), AutomationValuePickerSelection::Kind::actionOutput);

    picker.goBack();
    picker.goBack();
    picker.goBack();
    EXPECT_EQ(picker.title(), QStringLiteral("Previous actions"));

    Node disabled;
    disabled.isDisabled = true;
    disabled.selection = AutomationValuePickerSelection::field(amount);
    EXPECT_FALSE(picker.choose(disabled));
    EXPECT_EQ(picker.title(), QStringLiteral("Previous actions"));
}

} // namespace
} // namespace zavovoz::testing
