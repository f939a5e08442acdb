/*
 * Checks the stored form of a sheet view: its defaults, what decoding accepts or refuses, and that
 * writing and reading give back an equal view. JSON texts go through parseViewObject into
 * SheetView::fromJson, which fills in absent or null members and throws ModelDecodingError on
 * malformed ones. For the way back, fullView supplies a view with its settings filled in. The
 * remaining tests cover the raw values and titles of the enumerations and the choice of the filter
 * rules that take effect.
 */
#include "Model/ModelDecodingError.h"
#include "Model/SheetView.h"
#include "Support/TextServices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// A text that does not parse gives an empty object, which SheetView::fromJson would accept as a
// view full of defaults. The error is therefore reported here, with the text. EXPECT is used
// because ASSERT needs a function that returns void.
QJsonObject parseViewObject(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// Fixed values, so that the JSON literals below can spell them out. The filter case in
// ClampsOnlyTheFrozenColumnCount has kFieldA in lower case.
const QUuid kFieldA = QUuid::fromString(QStringLiteral("0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50"));
const QUuid kFieldB = QUuid::fromString(QStringLiteral("1A2B3C4D-5E6F-4071-8293-A4B5C6D7E8F9"));

// Makes new random identifiers for the rules on each call, so two calls do not give equal views. A
// test has to keep one result and compare against that.
SheetView fullView()
{
    SheetView view = SheetView::makeDefault();
    view.name = QStringLiteral("Board");
    view.type = SheetViewType::kanban;
    view.filters = { ViewFilterRule(QUuid::createUuid(), 2, ViewFilterOperation::contains, QStringLiteral("x")),
        ViewFilterRule(QUuid::createUuid(), 3, ViewFilterOperation::isEmpty, QString()) };
    view.sorts = { ViewSortRule { QUuid::createUuid(), 4, ViewSortDirection::descending } };
    view.hiddenColumns = { 5, 1 };
    view.columnOrder = { 3, 1, 2 };
    view.columnWidths = { { 1, 120.5 }, { 10, 80 } };
    view.searchText = QStringLiteral("needle");
    view.frozenColumnCount = 2;
    view.rowDensity = 1.25;
    view.kanban.groupFieldID = kFieldA;
    view.kanban.visibleFieldIDs = { kFieldB, kFieldA };
    view.kanban.hiddenOptionIDs = { kFieldB };
    view.gallery.coverFieldID = kFieldB;
    // An absent member reads as true, so false is the value that would reveal a lost one.
    view.gallery.showsFieldNames = false;
    view.calendar.startDateFieldID = kFieldA;
    view.calendar.endDateFieldID = kFieldB;
    view.calendar.colorFieldID = kFieldA;
    view.calendar.visibleFieldIDs = { kFieldA };
    view.isDefault = false;
    return view;
}

} // namespace

// The loops go over the complete lists, so a new value is checked for its way to text and back
// without further work, while the counts and the end positions have to be adjusted by hand.
TEST(ViewEnumerations, RawValuesTitlesAndOrder)
{
    // ASSERT and not EXPECT, because front() and back() must not be called on an empty list.
    ASSERT_EQ(allSheetViewTypes().size(), 4);
    EXPECT_EQ(allSheetViewTypes().front(), SheetViewType::grid);
    EXPECT_EQ(allSheetViewTypes().back(), SheetViewType::calendar);
    for (SheetViewType type : allSheetViewTypes())
        EXPECT_EQ(sheetViewTypeFromRawValue(rawValue(type)), type);
    EXPECT_EQ(title(SheetViewType::kanban), QStringLiteral("Kanban"));
    EXPECT_EQ(defaultViewName(SheetViewType::gallery), QStringLiteral("Gallery view"));
    EXPECT_EQ(systemImageName(SheetViewType::kanban), QStringLiteral("rectangle.3.group"));
    // Raw values are case-sensitive: "grid" reads, "Grid" does not.
    EXPECT_EQ(sheetViewTypeFromRawValue(u"Grid"), std::nullopt);

    ASSERT_EQ(allViewFilterOperations().size(), 10);
    EXPECT_EQ(allViewFilterOperations().back(), ViewFilterOperation::lessThanOrEqual);
    for (ViewFilterOperation operation : allViewFilterOperations()) {
        EXPECT_EQ(viewFilterOperationFromRawValue(rawValue(operation)), operation);
        // Just these two operations look at the cell alone. The rest need a value, and without one
        // their rule is not active.
        const bool operandFree
            = operation == ViewFilterOperation::isEmpty || operation == ViewFilterOperation::isNotEmpty;
        EXPECT_EQ(requiresValue(operation), !operandFree);
    }
    EXPECT_EQ(rawValue(ViewFilterOperation::greaterThanOrEqual), QStringLiteral("greaterThanOrEqual"));
    EXPECT_EQ(title(ViewFilterOperation::notContains), QStringLiteral("does not contain"));
    EXPECT_EQ(title(ViewFilterOperation::lessThanOrEqual), QStringLiteral("is at most"));

    ASSERT_EQ(allViewSortDirections().size(), 2);
    EXPECT_EQ(title(ViewSortDirection::descending), QStringLiteral("Descending"));
    EXPECT_EQ(viewSortDirectionFromRawValue(u"ascending"), ViewSortDirection::ascending);
}

// There are two sets of defaults. makeDefault builds the view that is marked as default, while an
// empty object decodes to one that is not. The name "All" is the same in both.
TEST(ViewDefaults, MakeDefaultDiffersFromDecodedEmptyObject)
{
    const SheetView made = SheetView::makeDefault();
    EXPECT_TRUE(made.isDefault);
    EXPECT_EQ(made.name, QStringLiteral("All"));
    EXPECT_FALSE(made.id.isNull());
    EXPECT_TRUE(made.createdAt.isValid());
    EXPECT_EQ(made.createdAt, made.updatedAt);
    EXPECT_TRUE(made.gallery.showsFieldNames);

    const SheetView first = SheetView::fromJson(QJsonObject());
    // Decoded twice to show that a missing identifier is replaced by a new one each time and not
    // by a constant.
    const SheetView second = SheetView::fromJson(QJsonObject());
    EXPECT_FALSE(first.isDefault);
    EXPECT_EQ(first.name, QStringLiteral("All"));
    EXPECT_EQ(first.type, SheetViewType::grid);
    EXPECT_EQ(first.rowDensity, 1.0);
    EXPECT_TRUE(first.gallery.showsFieldNames);
    EXPECT_FALSE(first.kanban.groupFieldID.has_value());
    EXPECT_TRUE(first.createdAt.isValid());
    EXPECT_NE(first.id, second.id);
}

TEST(ViewDecoding, NullMembersTakeTheirDefaults)
{
    // Names the 17 members that toJson writes. Null counts as absent for a member of the view
    // itself, but not inside a list or a rule: MalformedPresentValuesFail has a null filter and a
    // null filter value that are refused.
    const SheetView view = SheetView::fromJson(parseViewObject(R"({"id":null,"name":null,"type":null,
        "filters":null,"sorts":null,"hiddenColumns":null,"columnOrder":null,"columnWidths":null,
        "searchText":null,"frozenColumnCount":null,"rowDensity":null,"kanban":null,"gallery":null,
        "calendar":null,"isDefault":null,"createdAt":null,"updatedAt":null})"));
    EXPECT_FALSE(view.id.isNull());
    EXPECT_EQ(view.name, QStringLiteral("All"));
    EXPECT_TRUE(view.filters.isEmpty());
    EXPECT_EQ(view.rowDensity, 1.0);
    EXPECT_TRUE(view.gallery.showsFieldNames);
    EXPECT_FALSE(view.isDefault);
}

TEST(ViewDecoding, ClampsOnlyTheFrozenColumnCount)
{
    // A `filterColumn` of -1 marks a case whose JSON has no filter to look at.
    struct Case {
        const char* json;
        qint64 frozen;
        qint64 filterColumn;
    };
    const Case cases[] = {
        { R"({"frozenColumnCount":-3})", 0, -1 },
        { R"({"frozenColumnCount":2})", 2, -1 },
        { R"({"filters":[{"id":"0f5e2a52-8c1b-4c36-9e51-6b7c2d3e4f50","column":0,"operation":"equals","value":"a"}]})",
            0, 0 },
    };
    for (const Case& c : cases) {
        const SheetView view = SheetView::fromJson(parseViewObject(c.json));
        EXPECT_EQ(view.frozenColumnCount, c.frozen) << c.json;
        if (c.filterColumn >= 0) {
            // Stops the test before filters[0] is read from an empty list.
            ASSERT_EQ(view.filters.size(), 1);
            EXPECT_EQ(view.filters[0].column, c.filterColumn) << "decoding keeps a stored column";
            EXPECT_EQ(view.filters[0].id, kFieldA) << "lower-case identifiers read";
        }
    }
    // The constructor raises a column below 1 to 1, so 0 and -5 both become 1, whereas decoding
    // leaves a stored 0 as it is.
    EXPECT_EQ(ViewFilterRule(QUuid(), 0, ViewFilterOperation::equals, {}).column, 1);
    EXPECT_EQ(ViewFilterRule(QUuid(), -5, ViewFilterOperation::equals, {}).column, 1);
    EXPECT_EQ(ViewFilterRule(QUuid(), 7, ViewFilterOperation::equals, {}).column, 7);
    // The frozen column count is different: it is raised to 0 here as well as in decoding.
    SheetView constructed(QUuid(), {}, SheetViewType::grid, {}, {}, {}, {}, {}, {}, -4, 1.0, {}, {}, {}, false, {}, {});
    EXPECT_EQ(constructed.frozenColumnCount, 0);
}

TEST(ViewDecoding, MalformedPresentValuesFail)
{
    // Each text has one thing wrong, so a case that does not throw points at the check concerned.
    // Values are not converted: true is no number, 1 is no boolean and 1.5 is no column. The
    // identifier in braces needs a check of its own, since QUuid::fromString would take it. Among
    // the width keys " 3" is refused, though "+2" is accepted further down.
    const char* cases[] = {
        R"({"type":"table"})",
        R"({"type":"Grid"})",
        R"({"type":3})",
        R"({"name":5})",
        R"({"id":"not-a-uuid"})",
        R"({"id":"{0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50}"})",
        R"({"filters":{}})",
        R"({"filters":[null]})",
        R"({"filters":[{"id":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50","column":1,"operation":"like","value":"a"}]})",
        R"({"filters":[{"id":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50","column":1,"operation":"equals"}]})",
        R"({"filters":[{"id":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50","column":1,"operation":"equals","value":null}]})",
        R"({"filters":[{"id":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50","column":1.5,"operation":"equals","value":"a"}]})",
        R"({"sorts":[{"id":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50","column":1}]})",
        R"({"sorts":[{"id":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50","column":1,"direction":"up"}]})",
        R"({"hiddenColumns":[1,"2"]})",
        R"({"columnOrder":"1,2"})",
        R"({"columnWidths":{"x":10}})",
        R"({"columnWidths":{" 3":10}})",
        R"({"columnWidths":{"3":"wide"}})",
        R"({"frozenColumnCount":true})",
        R"({"rowDensity":"1"})",
        R"({"kanban":[]})",
        R"({"kanban":{"groupFieldID":"nope"}})",
        R"({"kanban":{"hiddenOptionIDs":[null]}})",
        R"({"gallery":{"showsFieldNames":"yes"}})",
        R"({"calendar":{"visibleFieldIDs":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50"}})",
        R"({"isDefault":1})",
        R"({"createdAt":"2024-01-01"})",
    };
    for (const char* json : cases)
        EXPECT_THROW(SheetView::fromJson(parseViewObject(json)), ModelDecodingError) << json;
    // The view as a whole has to be an object. Null stands for a default in its members only.
    EXPECT_THROW(SheetView::fromJson(QJsonValue()), ModelDecodingError);
    EXPECT_THROW(SheetView::fromJson(QJsonArray()), ModelDecodingError);
}

TEST(ViewJson, RoundTripKeepsEveryField)
{
    const SheetView view = fullView();
    const QJsonObject json = view.toJson();
    // Counts the top-level members. A new one has to be added here and in fullView, or the round
    // trip would not exercise it.
    EXPECT_EQ(json.size(), 17);
    EXPECT_EQ(SheetView::fromJson(json), view);
    // Through text as well, as the document is stored.
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
    EXPECT_EQ(SheetView::fromJson(QJsonDocument::fromJson(text).object()), view);
}

// An identifier that is not set leaves no key behind, neither null nor an empty text. Lists are
// written even when they are empty, which is why visibleFieldIDs is the one key left in the
// calendar.
TEST(ViewJson, OptionalIdentifiersAreLeftOutWhenNone)
{
    SheetView view = SheetView::makeDefault();
    const QJsonObject json = view.toJson();
    const QJsonObject kanban = json.value(QStringLiteral("kanban")).toObject();
    EXPECT_FALSE(kanban.contains(QStringLiteral("groupFieldID")));
    EXPECT_TRUE(kanban.contains(QStringLiteral("visibleFieldIDs")));
    EXPECT_TRUE(kanban.contains(QStringLiteral("hiddenOptionIDs")));
    const QJsonObject calendar = json.value(QStringLiteral("calendar")).toObject();
    EXPECT_EQ(calendar.keys(), QStringList { QStringLiteral("visibleFieldIDs") });
    EXPECT_EQ(
        json.value(QStringLiteral("gallery")).toObject().value(QStringLiteral("showsFieldNames")), QJsonValue(true));
    EXPECT_EQ(SheetView::fromJson(json), view);
}

TEST(ViewJson, GalleryFieldNamesAndColumnWidthKeys)
{
    EXPECT_FALSE(GalleryViewConfiguration::fromJson(parseViewObject(R"({"showsFieldNames":false})")).showsFieldNames);
    EXPECT_TRUE(GalleryViewConfiguration::fromJson(QJsonObject()).showsFieldNames);
    // The keys are texts in JSON and numbers in the map: "+2" becomes 2, and the order is 2, 3,
    // 10, where texts would put "10" before "3".
    const SheetView view = SheetView::fromJson(parseViewObject(R"({"columnWidths":{"3":40,"10":95.5,"+2":7}})"));
    const QMap<qint64, double> expected { { 2, 7.0 }, { 3, 40.0 }, { 10, 95.5 } };
    EXPECT_EQ(view.columnWidths, expected);
}

TEST(ViewFilters, OnlyActiveRulesTakeEffectInOrder)
{
    struct Case {
        ViewFilterOperation operation;
        const char* value;
        bool active;
    };
    // A value of nothing but white space counts as none, the wide space U+3000 included. "0" is a
    // value, as the text is tested and not the number. For isEmpty and isNotEmpty the value plays
    // no part.
    const Case cases[] = {
        { ViewFilterOperation::contains, "  ", false },
        { ViewFilterOperation::contains, "\n\t\u3000", false },
        { ViewFilterOperation::contains, " a ", true },
        { ViewFilterOperation::equals, "", false },
        { ViewFilterOperation::greaterThan, "0", true },
        { ViewFilterOperation::isEmpty, "anything", true },
        { ViewFilterOperation::isNotEmpty, "", true },
    };
    SheetView view = SheetView::makeDefault();
    QList<qint64> expectedColumns;
    // The column serves as a label for the case. It starts at 1 because the constructor would
    // raise a 0 to 1 and make two cases look alike. Columns 3, 5, 6 and 7 are expected to remain.
    qint64 column = 1;
    for (const Case& c : cases) {
        const ViewFilterRule rule(QUuid::createUuid(), column, c.operation, QString::fromUtf8(c.value));
        EXPECT_EQ(rule.isActive(), c.active) << rawValue(c.operation).toStdString() << " '" << c.value << "'";
        view.filters.append(rule);
        if (c.active)
            expectedColumns.append(column);
        ++column;
    }
    QList<qint64> activeColumns;
    for (const ViewFilterRule& rule : view.activeFilters())
        activeColumns.append(rule.column);
    // Comparing lists checks the order too: the active rules must come out as they were added.
    EXPECT_EQ(activeColumns, expectedColumns);
}
