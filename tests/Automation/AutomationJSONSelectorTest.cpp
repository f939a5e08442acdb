/*
 * Checks how one value is picked out of the text an earlier action left behind. The text is first
 * turned into candidates, the whole of it and then what follows a "Body:" line, and the first
 * candidate that parses as JSON is used. A path of segments is then walked through that value, and
 * the result is written as text or reported as an error that names the place reached. The first
 * test drives the whole chain from a table of cases, and the second looks at the candidates and
 * the parsing alone.
 */
#include "Automation/AutomationJSONSelector.h"
#include "Automation/AutomationJSONSelectionError.h"

#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

using S = AutomationJSONPathSegment;
using Kind = AutomationJSONSelectionError::Kind;

AutomationJSONPath path(std::initializer_list<S> segments) { return AutomationJSONPath(QList<S>(segments)); }

// The S:: in the call is needed: an unqualified key() would find this helper and not the segment's
// own function.
S key(const char* name) { return S::key(QString::fromUtf8(name)); }

// A response in its formatted form, with status lines ahead of the JSON. The whole is not JSON, so
// selection works only through the part after "Body:".
const char* const kHttpOutput = "Status: 200\nContent-Type: application/json\n\nBody:\n"
                                "{\"items\":[{\"name\":\"Ada\",\"tags\":[]},{\"name\":\"Bo\"}],\"total\":2}\n";

// One row of the table. When error is empty, expected is the selected text; when it is set,
// expected is the full message of the error.
struct SelectCase {
    const char* name;
    const char* source;
    AutomationJSONPath path;
    const char* expected; // the text, or the error message
    std::optional<Kind> error;
};

// Numbers show why values are not simply passed through a double: 3.0 is written as 3 and -0.0 as
// 0, but 9007199254740993 is one above 2 to the power of 53 and would come out as ...992. A
// selected string appears without quotes or escapes, while the same slash inside a selected object
// is written as \/ and the keys are sorted.
TEST(AutomationJSONSelector, SelectsValuesAndReportsWhereSelectionFailed)
{
    // Messages count list items from one, so index 5 reads "Result 6" and index -1 reads "Result
    // 0". A wrong type names the value that was found, as in "list", while a missing value names
    // the path including the failed step, as in "a > b". An empty path reads "Whole value". A
    // count gives a plain number, so a key after it fails with expectedObject.
    const SelectCase cases[] = {
        { "bareNumber", "42", path({}), "42", {} },
        { "bareTrueInSpaces", "  true \n", path({}), "true", {} },
        { "integralFloat", "[3.0, 1.5, -0.0, 1e300]", path({}), "[3,1.5,0,1e+300]", {} },
        { "largeInteger", "9007199254740993", path({}), "9007199254740993", {} },
        { "nullIsEmpty", "{\"a\":null}", path({ key("a") }), "", {} },
        { "stringUnquoted", "{\"a\":\"x/y \\\"q\\\"\"}", path({ key("a") }), "x/y \"q\"", {} },
        { "objectSortedCompactSlashEscaped", "{ \"b\": [1, {\"d\": \"x/y\", \"c\": false}], \"a\": null }", path({}),
            "{\"a\":null,\"b\":[1,{\"c\":false,\"d\":\"x\\/y\"}]}", {} },
        { "controlCharactersEscaped", "[\"a\\nb\\u0001\"]", path({}), "[\"a\\nb\\u0001\"]", {} },
        { "oneAndZeroStayNumbers", "[1,0,true]", path({ S::index(0) }), "1", {} },
        { "httpOutputBody", kHttpOutput, path({ key("items"), S::index(1), key("name") }), "Bo", {} },
        { "httpOutputFirstItem", kHttpOutput, path({ key("items"), S::firstItem(), key("name") }), "Ada", {} },
        { "countOfObject", "{\"x\":1,\"y\":2}", path({ S::count() }), "2", {} },
        { "countOfArray", kHttpOutput, path({ key("items"), S::count() }), "2", {} },
        { "bodyWithoutLeadingLine", "Body:\n[7]", path({ S::firstItem() }), "7", {} },
        { "keyOnArray", "[1]", path({ key("a") }), "Selected JSON value is not an object: Whole value",
            Kind::expectedObject },
        { "keyPastEmptyObject", "{\"a\":{}}", path({ key("a"), key("b") }),
            "Selected JSON value is not available: a > b", Kind::missingValue },
        { "indexPastTheEnd", "[1,2,3]", path({ S::index(5) }), "Selected JSON value is not available: Result 6",
            Kind::missingValue },
        { "negativeIndex", "[1,2,3]", path({ S::index(-1) }), "Selected JSON value is not available: Result 0",
            Kind::missingValue },
        { "indexOnObject", "{\"list\":{}}", path({ key("list"), S::index(0) }),
            "Selected JSON value is not a list: list", Kind::expectedList },
        { "firstItemOfEmptyList", "{\"list\":[]}", path({ key("list"), S::firstItem() }),
            "Selected JSON list is empty: list", Kind::emptyList },
        { "countOfString", "\"abc\"", path({ S::count() }), "Selected JSON value is not available: Number of results",
            Kind::missingValue },
        { "keyAfterCount", "[1,2]", path({ S::count(), key("a") }),
            "Selected JSON value is not an object: Number of results", Kind::expectedObject },
        { "emptyKeyTitle", "{\"a\":1}", path({ key("") }), "Selected JSON value is not available: Whole value",
            Kind::missingValue },
        { "plainWords", "hello there", path({}), "Previous action result is not JSON", Kind::noJSON },
        { "blank", " \n\t ", path({}), "Previous action result is not JSON", Kind::noJSON },
        { "twoValues", "1, 2", path({}), "Previous action result is not JSON", Kind::noJSON },
        { "bodyNotJson", "Status: 500\nBody:\noops", path({}), "Previous action result is not JSON", Kind::noJSON },
        // The first candidate that parses is used; a selection error there is final.
        { "wholeTextParsesFirst", "\"Body:\\n[1]\"", path({ S::firstItem() }),
            "Selected JSON value is not a list: Whole value", Kind::expectedList },
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = QString::fromUtf8(c.source);
        if (!c.error) {
            EXPECT_EQ(AutomationJSONSelector::selectText(source, c.path), QString::fromUtf8(c.expected));
            continue;
        }
        try {
            // The returned text is dropped on purpose, since only the exception matters. The next
            // line is reached just when nothing was thrown; another exception type escapes the
            // handler and fails the test.
            AutomationJSONSelector::selectText(source, c.path);
            ADD_FAILURE() << "no error";
        } catch (const AutomationJSONSelectionError& error) {
            EXPECT_EQ(error.kind(), *c.error);
            EXPECT_EQ(error.description(), QString::fromUtf8(c.expected));
        }
    }
}

TEST(AutomationJSONSelector, CandidateTexts)
{
    // The trimmed text comes first and an empty part is left out. A "Body:" at the start of a line
    // wins over an earlier one inside a line: "XBody:\n5\nBody:\n6" gives 6. Only without such a
    // line does "XBody:" count, giving 5. Of two proper lines the first is used, so the second
    // stays in the candidate. The match is case-sensitive.
    const std::pair<const char*, QStringList> rows[] = {
        { "  \n ", {} },
        { " {\"a\":1} ", { QStringLiteral("{\"a\":1}") } },
        { "Head\nBody:\n  [1]  \n", { QStringLiteral("Head\nBody:\n  [1]"), QStringLiteral("[1]") } },
        { "Head\nBody:\n",
            {
                QStringLiteral("Head\nBody:"),
            } },
        { "Head\nBody:\n\n", { QStringLiteral("Head\nBody:") } },
        { "XBody:\n5\nBody:\n6", { QStringLiteral("XBody:\n5\nBody:\n6"), QStringLiteral("6") } },
        { "XBody:\n5", { QStringLiteral("XBody:\n5"), QStringLiteral("5") } },
        { "Head\nBody:\n\nBody:\n", { QStringLiteral("Head\nBody:\n\nBody:"), QStringLiteral("Body:") } },
        { "body:\n5", { QStringLiteral("body:\n5") } },
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(AutomationJSONSelector::jsonCandidates(QString::fromUtf8(text)), expected) << text;
    // A JSON null is a parsed value and must not be mistaken for text without any JSON, which the
    // next line expects to give no value.
    EXPECT_EQ(AutomationJSONSelector::parseJSON(u"Body:\nnull"), QJsonValue(QJsonValue::Null));
    EXPECT_FALSE(AutomationJSONSelector::parseJSON(u"Body:"));
}

} // namespace
