#include "DesignSystem/Json/JSONResponseExplorer.h"
#include "DesignSystem/Json/JSONResponseExplorerOutline.h"
#include "DesignSystem/Json/JSONResponseParser.h"
#include "DesignSystem/SheetButton.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace zavovoz;
using Kind = JSONResponseExplorerNode::Kind;
using Role = JSONResponseExplorerOutline::Role;

namespace {

JSONResponseExplorerNode parsed(const QString& text)
{
    const auto root = JSONResponseParser::parseRoot(text, QStringLiteral("Response"));
    EXPECT_TRUE(root.has_value()) << text.toStdString();
    return root.value_or(JSONResponseExplorerNode {});
}

QStringList rowTexts(const JSONResponseExplorerOutline& outline)
{
    QStringList texts;
    for (const auto& row : outline.rows())
        texts.append(QString(row.depth, ' ') + row.text());
    return texts;
}

const JSONResponseExplorerNode* child(const JSONResponseExplorerNode& node, const QString& key)
{
    for (const auto& c : node.children) {
        if (c.key == key)
            return &c;
    }
    return nullptr;
}

} // namespace

TEST(JSONResponseParser, ScalarsAndBodiesAreDocuments)
{
    struct Case {
        const char* text;
        Kind kind;
        const char* row; // the single row, or the root row of a container
    };
    const Case cases[] = {
        { "42", Kind::number, "Response 42" },
        { "  -1.5e3\n", Kind::number, "Response -1500" },
        { "0.1", Kind::number, "Response 0.1" },
        { "9007199254740993", Kind::number, "Response 9007199254740993" },
        { "\"hi\"", Kind::string, "Response \"hi\"" },
        { "true", Kind::boolean, "Response true" },
        { "false", Kind::boolean, "Response false" },
        { "null", Kind::null, "Response null" },
        { "[1, 0]", Kind::array, "Response [ 2 items" },
        { "HTTP 200\nContent-Type: x\nBody:\n{\"a\": 1}", Kind::object, "Response { 1 property" },
        { "Body:\n[]", Kind::array, "Response [ 0 items" },
        // Taken whole when the whole text parses, even with the marker inside a string.
        { "\"x\\nBody:\\n{}\"", Kind::string, "Response \"x\\nBody:\\n{}\"" },
    };
    for (const auto& c : cases) {
        const auto root = parsed(QString::fromUtf8(c.text));
        EXPECT_EQ(root.kind, c.kind) << c.text;
        EXPECT_EQ(root.id, QStringLiteral("Response")) << c.text;
        EXPECT_FALSE(root.key.has_value());
        EXPECT_TRUE(root.path.isEmpty());
        const auto rows = JSONResponseExplorerOutline(root).rows();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows.first().text(), QString::fromUtf8(c.row)) << c.text;
    }
}

TEST(JSONResponseParser, TextsWithoutJSONGiveNoRoot)
{
    for (const char* text : { "", "  \n\t", "nope", "1, 2", "{\"a\":", "Body:\nnot json", "[1]]" })
        EXPECT_FALSE(JSONResponseParser::parseRoot(QString::fromUtf8(text), "Response").has_value()) << text;
}

TEST(JSONResponseParser, IdsPathsAndKeyOrder)
{
    const auto root = parsed(R"({"data":[{"name":"x","Zed":true}],"b":1,"B":2})");
    ASSERT_EQ(root.children.size(), 3);
    // Code-point order: capitals first.
    EXPECT_EQ(root.children.at(0).key, "B");
    EXPECT_EQ(root.children.at(1).key, "b");
    EXPECT_EQ(root.children.at(2).key, "data");
    const auto& data = root.children.at(2);
    ASSERT_EQ(data.children.size(), 1);
    const auto& element = data.children.at(0);
    EXPECT_EQ(element.key, "[0]");
    EXPECT_EQ(element.id, "Response.data[0]");
    const auto* name = child(element, "name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->id, "Response.data[0].name");
    const QList<JSONResponseExplorerPathStep> expected { JSONResponseExplorerPathStep::member("data"),
        JSONResponseExplorerPathStep::element(0), JSONResponseExplorerPathStep::member("name") };
    EXPECT_EQ(name->path, expected);
    EXPECT_EQ(name->pathSegment, JSONResponseExplorerPathStep::member("name"));
    EXPECT_EQ(element.children.at(0).key, "Zed");
    EXPECT_EQ(element.children.at(0).kind, Kind::boolean);
}

TEST(JSONResponseParser, ADeepResponseBuildsACappedTreeWithItsPathsAndIds)
{
    // 1,000 nested arrays around 30,000 numbers: 62 KB that once made 31,000 nodes holding
    // 30 million path steps.
    const int depth = 1000;
    QStringList numbers;
    for (int i = 0; i < 30'000; ++i)
        numbers.append(QString::number(i % 10));
    const QString text = QString(depth, u'[') + numbers.join(u',') + QString(depth, u']');
    const auto root = parsed(text);

    qsizetype nodes = 0;
    std::function<void(const JSONResponseExplorerNode&)> count = [&](const JSONResponseExplorerNode& node) {
        ++nodes;
        for (const auto& c : node.children)
            count(c);
    };
    count(root);
    EXPECT_EQ(nodes, 10'000);

    const JSONResponseExplorerNode* innermost = &root;
    for (int level = 1; level < depth; ++level) {
        ASSERT_EQ(innermost->children.size(), 1);
        innermost = &innermost->children.first();
    }
    EXPECT_EQ(innermost->summary(), QStringLiteral("30000 items"));
    ASSERT_EQ(innermost->children.size(), 10'000 - depth);
    const auto& last = innermost->children.last();
    EXPECT_EQ(last.text, QStringLiteral("9"));
    QList<JSONResponseExplorerPathStep> expected(depth - 1, JSONResponseExplorerPathStep::element(0));
    expected.append(JSONResponseExplorerPathStep::element(8'999));
    EXPECT_EQ(last.path, expected);
    EXPECT_EQ(last.pathSegment, JSONResponseExplorerPathStep::element(8'999));
    EXPECT_EQ(last.id, QStringLiteral("Response") + QStringLiteral("[0]").repeated(depth - 1) + "[8999]");

    // Opened all the way down, the innermost array says what it left out.
    JSONResponseExplorerOutline outline(root);
    const JSONResponseExplorerNode* open = &outline.root();
    for (int level = 0; level < depth; ++level) {
        if (!outline.isExpanded(*open, level))
            outline.toggle(*open, level);
        if (!open->children.isEmpty() && open->children.first().isContainer())
            open = &open->children.first();
    }
    const auto rows = outline.rows();
    ASSERT_EQ(rows.size(), 2 * depth + 10'000 - depth + 1);
    EXPECT_EQ(rows.at(depth - 1).text(), QStringLiteral("[0]: [ 30000 items"));
    EXPECT_EQ(rows.at(depth + 10'000 - depth - 1).text(), QStringLiteral("[8999]: 9,"));
    EXPECT_EQ(rows.at(depth + 10'000 - depth).text(), QStringLiteral("... 21000 more items"));
    EXPECT_EQ(rows.at(depth + 10'000 - depth).depth, depth);
    EXPECT_EQ(rows.at(depth + 10'000 - depth).node, nullptr);
}

TEST(JSONResponseExplorerNode, Summaries)
{
    struct Case {
        const char* text;
        const char* summary;
    };
    for (const auto& c : { Case { "{}", "0 properties" }, Case { R"({"a":1})", "1 property" },
             Case { R"({"a":1,"b":2})", "2 properties" }, Case { "[]", "0 items" }, Case { "[null]", "1 item" },
             Case { "[1,2,3]", "3 items" }, Case { "\"s\"", "" }, Case { "1", "" } })
        EXPECT_EQ(parsed(c.text).summary(), QString::fromUtf8(c.summary)) << c.text;
}

TEST(JSONResponseExplorerOutline, RowsReadLikeFormattedJSON)
{
    struct Case {
        const char* text;
        QStringList rows;
    };
    const Case cases[] = {
        { R"({"b":1,"a":[true,null]})",
            { "Response { 2 properties", " a: [ 2 items", "  [0]: true,", "  [1]: null", " ],", " b: 1", "}" } },
        { "{}", { "Response { 0 properties", "}" } },
        { "[]", { "Response [ 0 items", "]" } },
        { R"(["a\"b\\c\nd\r\te", "é\u0001"])",
            { "Response [ 2 items", " [0]: \"a\\\"b\\\\c\\nd\\r\\te\",", " [1]: \"é\u0001\"", "]" } },
        // Depth 3 starts folded; a folded container that is not last shows its comma before the summary.
        { R"({"a":{"b":{"c":{"d":1},"e":[1]}}})",
            { "Response { 1 property", " a: { 1 property", "  b: { 2 properties", "   c: { ... }, 1 property",
                "   e: [ ... ] 1 item", "  }", " }", "}" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowTexts(JSONResponseExplorerOutline(parsed(c.text))), c.rows) << c.text;
}

TEST(JSONResponseExplorerOutline, RunsCarryTheirRoles)
{
    const auto rows = JSONResponseExplorerOutline(parsed(R"({"k":"v","n":2,"t":false,"z":null})")).rows();
    ASSERT_EQ(rows.size(), 6);
    using Run = JSONResponseExplorerOutline::Run;
    EXPECT_EQ(rows.at(0).runs.first(), (Run { "Response ", Role::primary }));
    EXPECT_EQ(rows.at(1).runs,
        (QList<Run> {
            { "k", Role::key }, { ": ", Role::secondary }, { "\"v\"", Role::string }, { ",", Role::secondary } }));
    EXPECT_EQ(rows.at(2).runs.at(2).role, Role::number);
    EXPECT_EQ(rows.at(3).runs.at(2).role, Role::boolean);
    EXPECT_EQ(rows.at(4).runs.at(2), (Run { "null", Role::tertiary }));
}

TEST(JSONResponseExplorerOutline, FoldingForgetsWhatChangedInside)
{
    JSONResponseExplorerOutline outline(parsed(R"({"a":{"b":{"c":{"d":1}}}})"));
    const auto& a = outline.root().children.at(0);
    const auto& b = a.children.at(0);
    const auto& c = b.children.at(0);
    EXPECT_FALSE(outline.isExpanded(c, 3));
    outline.toggle(c, 3);
    EXPECT_TRUE(outline.isExpanded(c, 3));
    outline.toggle(b, 2);
    EXPECT_EQ(rowTexts(outline),
        (QStringList { "Response { 1 property", " a: { 1 property", "  b: { ... } 1 property", " }", "}" }));
    outline.toggle(b, 2);
    EXPECT_TRUE(outline.isExpanded(b, 2));
    EXPECT_FALSE(outline.isExpanded(c, 3));

    outline.toggle(outline.root(), 0);
    EXPECT_EQ(rowTexts(outline), QStringList { "Response { ... } 1 property" });
}

TEST(JSONResponseExplorerOutline, FoldStateIsKeptPerPathWhenIdsCollide)
{
    // "x.y" the member and "y" inside "x" share the id Response.x.y.
    JSONResponseExplorerOutline outline(parsed(R"({"x":{"y":[1]},"x.y":[2]})"));
    const auto& inner = outline.root().children.at(0).children.at(0);
    outline.toggle(inner, 2);
    EXPECT_FALSE(outline.isExpanded(inner, 2));
    EXPECT_TRUE(outline.isExpanded(outline.root().children.at(1), 1));
}

TEST(JSONResponseExplorerWidget, FoldButtonsAndCopy)
{
    const QString source = R"({"a":{"b":1},"c":[1,2]})";
    JSONResponseExplorer explorer(*JSONResponseParser::parseRoot(source, "Response"), "copied source");
    explorer.resize(400, 400);
    explorer.show();
    EXPECT_EQ(explorer.rowWidgets().size(), 9);
    EXPECT_EQ(explorer.copyButton()->accessibleName(), "Copy JSON response");

    auto foldButtons = [&] {
        QList<QAbstractButton*> buttons;
        for (QWidget* row : explorer.rowWidgets()) {
            if (auto* button = row->findChild<QAbstractButton*>())
                buttons.append(button);
        }
        return buttons;
    };
    auto folds = foldButtons();
    ASSERT_EQ(folds.size(), 3) << "containers only";
    EXPECT_EQ(folds.at(0)->accessibleName(), "Collapse JSON node");
    EXPECT_EQ(folds.at(0)->toolTip(), "Collapse");
    QTest::mouseClick(folds.at(1), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return explorer.rowWidgets().size() == 7; }, 2000));
    folds = foldButtons();
    EXPECT_EQ(folds.at(1)->accessibleName(), "Expand JSON node");
    EXPECT_EQ(folds.at(1)->toolTip(), "Expand");
    QTest::mouseClick(folds.at(0), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return explorer.rowWidgets().size() == 1; }, 2000));

    QTest::mouseClick(explorer.copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copied source");
}
