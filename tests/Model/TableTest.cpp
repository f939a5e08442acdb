/*
 * Checks how SpreadsheetSheet fills in defaults, decodes and rejects JSON, maps rows and columns
 * to identifiers, normalises views, trims empty trailing columns and writes itself back. Most
 * tests build a sheet with sheetWithColumns or decode one through parseTableObject, and many run a
 * table of small cases. Size hints and identifier lists are separate state: the tests that resize
 * a sheet call ensureStableIdentifiers before they read its lists. Columns and rows count from 1
 * while the lists count from 0, and a header row shifts the records by one more.
 */
#include "Model/ModelDecodingError.h"
#include "Model/SpreadsheetSheet.h"
#include "Model/VisibleGrid.h"
#include "Support/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// Text that does not parse would come back as an empty object, which decodes into a valid default
// table. The expectation is there so that a typo in a test's JSON is reported and not taken for a
// table.
QJsonObject parseTableObject(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}

Cell textCell(const QString& raw) { return Cell(raw); }

// The time is a fixed instant rather than the current one, which keeps the result the same on
// every run. The trimming cases need just its presence.
AICellResult tableAIResult()
{
    return AICellResult(QStringLiteral("hash"), QStringLiteral("output"), QStringLiteral("model"), LocalAIRuntime::mock,
        QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
}

// Identifiers are made last, because their number follows from the column hint and the header
// setting. The row hint stays at its default of 32, so a caller that wants more rows must set it
// and call ensureStableIdentifiers again.
SpreadsheetSheet sheetWithColumns(qint64 columns, bool usesHeaderRow = false)
{
    SpreadsheetSheet sheet;
    sheet.setColumnCountHint(columns);
    sheet.setUsesHeaderRow(usesHeaderRow);
    sheet.ensureStableIdentifiers();
    return sheet;
}

} // namespace

// Decoding an object without keys and default construction must end in the same state, identifiers
// and default view included.
TEST(TableDefaults, EmptyObjectAndDefaultConstructionAgree)
{
    const SpreadsheetSheet decoded = SpreadsheetSheet::fromJson(QJsonObject());
    const SpreadsheetSheet constructed;
    for (const SpreadsheetSheet* sheet : { &decoded, &constructed }) {
        EXPECT_EQ(sheet->name(), QStringLiteral("Table"));
        EXPECT_FALSE(sheet->id().isNull());
        EXPECT_EQ(sheet->rowCountHint(), 32);
        EXPECT_EQ(sheet->columnCountHint(), 4);
        EXPECT_FALSE(sheet->usesHeaderRow());
        // Stops before views()[0] is read, as indexing an empty list is not allowed.
        ASSERT_EQ(sheet->views().size(), 1);
        EXPECT_EQ(sheet->views()[0].name, QStringLiteral("All"));
        EXPECT_TRUE(sheet->views()[0].isDefault);
        EXPECT_EQ(sheet->activeViewID(), sheet->views()[0].id);
        EXPECT_EQ(sheet->activeView().id, sheet->views()[0].id);
        EXPECT_EQ(sheet->fieldIDs().size(), 4);
        EXPECT_EQ(sheet->recordIDs().size(), 32);
        EXPECT_TRUE(sheet->cells().isEmpty());
    }
    // A table without a stored id gets a new one on each decode, so two decodes of the same empty
    // object differ.
    EXPECT_NE(decoded.id(), SpreadsheetSheet::fromJson(QJsonObject()).id());
}

TEST(TableDecoding, GridSizesAreRaisedToTheirMinimum)
{
    struct Case {
        const char* json;
        qint64 rows;
        qint64 columns;
        qsizetype records;
    };
    // Rows are raised to at least 32 and columns to at least 1, while a missing or null hint gives
    // 32 and 4. So columnCountHint 0 becomes 1, not 4. With a header row one row holds no record:
    // 40 rows give 39 record identifiers.
    const Case cases[] = {
        { R"({"rowCountHint":5})", 32, 4, 32 },
        { R"({"rowCountHint":100})", 100, 4, 100 },
        { R"({"rowCountHint":-7})", 32, 4, 32 },
        { R"({"columnCountHint":0})", 32, 1, 32 },
        { R"({"columnCountHint":-3})", 32, 1, 32 },
        { R"({"columnCountHint":12})", 32, 12, 32 },
        { R"({"rowCountHint":40,"usesHeaderRow":true})", 40, 4, 39 },
        { R"({"rowCountHint":null,"columnCountHint":null,"usesHeaderRow":null})", 32, 4, 32 },
    };
    for (const Case& c : cases) {
        const SpreadsheetSheet sheet = SpreadsheetSheet::fromJson(parseTableObject(c.json));
        EXPECT_EQ(sheet.rowCountHint(), c.rows) << c.json;
        EXPECT_EQ(sheet.columnCountHint(), c.columns) << c.json;
        EXPECT_EQ(sheet.fieldIDs().size(), c.columns) << c.json;
        EXPECT_EQ(sheet.recordIDs().size(), c.records) << c.json;
    }
}

// Names are matched exactly, so "Number" with a capital reads as text, as do an unknown and an
// empty name. A column with no stored type, such as 9, is text too.
TEST(TableDecoding, UnknownFieldTypeNamesReadAsText)
{
    const SpreadsheetSheet sheet = SpreadsheetSheet::fromJson(
        parseTableObject(R"({"columnTypes":{"1":"rollup","2":"Number","3":"singleSelect","4":""}})"));
    EXPECT_EQ(sheet.columnTypes().value(1), SheetColumnType::text);
    EXPECT_EQ(sheet.columnTypes().value(2), SheetColumnType::text);
    EXPECT_EQ(sheet.columnTypes().value(3), SheetColumnType::singleSelect);
    EXPECT_EQ(sheet.columnTypes().value(4), SheetColumnType::text);
    EXPECT_EQ(sheet.columnType(9), SheetColumnType::text);
}

// A value that is present but malformed must throw and not fall back to a default, which would
// lose stored data without notice. An absent key is fine, and so is a null size hint.
TEST(TableDecoding, MalformedPresentValuesFail)
{
    // The cells array alternates address and cell, so an address alone is an error. Cell types are
    // stricter than column types: an unknown column type name reads as text, but a cell of type
    // "date" or with no type fails. Column keys must be plain whole numbers, so "A" and "1.0" are
    // refused.
    const char* cases[] = {
        R"({"id":7})",
        R"({"id":"0F5E2A52-8C1B-4C36-9E51"})",
        R"({"name":["Table"]})",
        R"({"cells":[{"row":1,"column":1}]})",
        R"({"cells":{}})",
        R"({"cells":[{"row":1,"column":1},{"rawValue":"a"}]})",
        R"({"cells":[{"row":1,"column":1},{"rawValue":"a","type":"date"}]})",
        R"({"cells":[{"row":"1","column":1},{"rawValue":"a","type":"text"}]})",
        R"({"rowCountHint":"32"})",
        R"({"rowCountHint":32.5})",
        R"({"rowCountHint":100000000000})",
        R"({"columnCountHint":1000000})",
        R"({"columnWidths":{"A":10}})",
        R"({"columnWidths":{"1.0":10}})",
        R"({"columnWidths":[10]})",
        R"({"columnTypes":{"1":3}})",
        R"({"columnTypes":{"1":null}})",
        R"({"fieldIDs":["nope"]})",
        R"({"recordIDs":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50"})",
        R"({"fieldOptions":{"1":{"linkedRecord":{}}}})",
        R"({"fieldOptions":{"x":{}}})",
        R"({"usesHeaderRow":"false"})",
        R"({"views":[{"type":"timeline"}]})",
        R"({"views":{}})",
        R"({"activeViewID":"active"})",
    };
    for (const char* json : cases)
        EXPECT_THROW(SpreadsheetSheet::fromJson(parseTableObject(json)), ModelDecodingError) << json;
}

TEST(TableDecoding, KeepsAStoredActiveViewWithoutCheckingIt)
{
    // The stored active id matches neither view, and the default flag is on the second one, so
    // falling back to the first view in the list would be noticed.
    const QByteArray json = R"({"views":[{"id":"11111111-1111-4111-8111-111111111111","isDefault":false},
        {"id":"22222222-2222-4222-8222-222222222222","isDefault":true}],
        "activeViewID":"33333333-3333-4333-8333-333333333333"})";
    const SpreadsheetSheet stored = SpreadsheetSheet::fromJson(parseTableObject(json));
    EXPECT_EQ(UuidText::format(*stored.activeViewID()), QStringLiteral("33333333-3333-4333-8333-333333333333"));
    EXPECT_EQ(stored.activeView().id, stored.views()[1].id) << "the first default view stands in";

    // With the key absent there is nothing to preserve, so decoding itself sets the active id to
    // the default view, here the second.
    QJsonObject withoutActive = parseTableObject(json);
    withoutActive.remove(QStringLiteral("activeViewID"));
    EXPECT_EQ(SpreadsheetSheet::fromJson(withoutActive).activeViewID(), stored.views()[1].id);
}

TEST(TableIdentifiers, RowsAndColumnsMapToStableIdentifiers)
{
    SpreadsheetSheet sheet = sheetWithColumns(3, true);
    // The helper made identifiers for 32 rows, so the list has to be brought up to the new hint
    // before it is read.
    sheet.setRowCountHint(40);
    sheet.ensureStableIdentifiers();
    // Of 40 rows the first is the header, which leaves 39 records in rows 2 to 40. Row r maps to
    // index r - 2, so index 5 is row 7, and rows 0, 1 and 41 have no record.
    ASSERT_EQ(sheet.recordIDs().size(), 39);
    EXPECT_EQ(sheet.firstRecordRow(), 2);
    EXPECT_EQ(sheet.recordID(1), std::nullopt);
    EXPECT_EQ(sheet.recordID(2), sheet.recordIDs().front());
    EXPECT_EQ(sheet.recordID(40), sheet.recordIDs().back());
    EXPECT_EQ(sheet.recordID(41), std::nullopt);
    EXPECT_EQ(sheet.recordID(0), std::nullopt);
    EXPECT_EQ(sheet.rowForRecordID(sheet.recordIDs()[5]), 7);
    EXPECT_EQ(sheet.rowForRecordID(QUuid::createUuid()), std::nullopt);
    // Field numbers start at 1, so 0 and 4 are the first numbers outside a sheet of three columns.
    EXPECT_EQ(sheet.fieldID(0), std::nullopt);
    EXPECT_EQ(sheet.fieldID(1), sheet.fieldIDs()[0]);
    EXPECT_EQ(sheet.fieldID(4), std::nullopt);

    // The identifier list is not rebuilt here, but row r now maps to index r - 1. The lookup from
    // identifier to row has to follow as well: index 5 moves from row 7 to row 6.
    sheet.setUsesHeaderRow(false);
    EXPECT_EQ(sheet.recordID(1), sheet.recordIDs().front());
    EXPECT_EQ(sheet.rowForRecordID(sheet.recordIDs()[5]), 6);
}

TEST(TableIdentifiers, ResizingKeepsExistingIdentifiersInPlace)
{
    SpreadsheetSheet sheet = sheetWithColumns(3);
    // Taken before resizing, to show that growing appends after these identifiers and shrinking
    // cuts from the end. References elsewhere, such as a view's visible fields, name fields by
    // these values.
    const QList<QUuid> original = sheet.fieldIDs();
    sheet.setColumnCountHint(5);
    sheet.ensureStableIdentifiers();
    ASSERT_EQ(sheet.fieldIDs().size(), 5);
    EXPECT_EQ(sheet.fieldIDs().mid(0, 3), original);
    EXPECT_NE(sheet.fieldIDs()[3], sheet.fieldIDs()[4]);
    sheet.setColumnCountHint(2);
    sheet.ensureStableIdentifiers();
    EXPECT_EQ(sheet.fieldIDs(), original.mid(0, 2));

    // Going from 32 to 34 rows must leave the first 32 identifiers in place. The last new one has
    // index 33, which is row 34 without a header row.
    const QList<QUuid> records = sheet.recordIDs();
    sheet.setRowCountHint(34);
    sheet.ensureStableIdentifiers();
    EXPECT_EQ(sheet.recordIDs().mid(0, 32), records);
    EXPECT_EQ(sheet.rowForRecordID(sheet.recordIDs()[33]), 34) << "the index follows new identifiers";
}

TEST(TableCopies, CopiesAreIndependentValues)
{
    SpreadsheetSheet original = sheetWithColumns(2);
    original.mutableCells().insert(CellAddress(1, 1), textCell(QStringLiteral("a")));
    const QUuid firstRecord = original.recordIDs()[0];
    // Asking for the row before copying means that any lookup data the sheet keeps already exists
    // when the copy is made.
    ASSERT_EQ(original.rowForRecordID(firstRecord), 1);

    SpreadsheetSheet copy = original;
    EXPECT_EQ(copy, original);
    copy.mutableCells().insert(CellAddress(1, 1), textCell(QStringLiteral("b")));
    // Reverses a separate list and stores it in the copy. The first of 32 records ends up at index
    // 31, so the copy must answer row 32 while the original still answers row 1.
    QList<QUuid> reversed = copy.recordIDs();
    std::reverse(reversed.begin(), reversed.end());
    copy.setRecordIDs(reversed);
    copy.mutableViews()[0].name = QStringLiteral("Mine");

    EXPECT_EQ(original.rawValue(1, 1), QStringLiteral("a"));
    EXPECT_EQ(copy.rawValue(1, 1), QStringLiteral("b"));
    EXPECT_EQ(original.views()[0].name, QStringLiteral("All"));
    EXPECT_EQ(original.rowForRecordID(firstRecord), 1);
    EXPECT_EQ(copy.rowForRecordID(firstRecord), 32);
    EXPECT_FALSE(copy == original);
}

TEST(TableValues, RawAndDisplayValues)
{
    SpreadsheetSheet sheet;
    Cell computedEmpty = textCell(QStringLiteral("=A1"));
    // An empty computed value is still a computed value, so the display must be empty and must not
    // fall back to the formula text "=A1".
    computedEmpty.setComputedValue(QString());
    Cell computed = textCell(QStringLiteral("=1+1"));
    computed.setComputedValue(QStringLiteral("2"));
    sheet.mutableCells().insert(CellAddress(1, 1), computedEmpty);
    sheet.mutableCells().insert(CellAddress(1, 2), computed);
    sheet.mutableCells().insert(CellAddress(2, 1), textCell(QStringLiteral("plain")));
    EXPECT_EQ(sheet.displayValue(1, 1), QString());
    EXPECT_EQ(sheet.rawValue(1, 1), QStringLiteral("=A1"));
    EXPECT_EQ(sheet.displayValue(1, 2), QStringLiteral("2"));
    EXPECT_EQ(sheet.displayValue(2, 1), QStringLiteral("plain"));
    // A position without a cell reads as empty text in both forms.
    EXPECT_EQ(sheet.displayValue(9, 9), QString());
    EXPECT_EQ(sheet.rawValue(9, 9), QString());
}

TEST(TableValues, FieldNamesLiveInRowOneOnlyWithAHeaderRow)
{
    SpreadsheetSheet withHeader;
    // With a header row the name is stored as the text of cell (1, 2), and the separate fieldNames
    // map stays empty, so there is one place to keep up to date.
    withHeader.setUsesHeaderRow(true);
    withHeader.setFieldName(2, QStringLiteral("Status"));
    EXPECT_EQ(withHeader.rawValue(1, 2), QStringLiteral("Status"));
    EXPECT_EQ(withHeader.fieldName(2), QStringLiteral("Status"));
    EXPECT_TRUE(withHeader.fieldNames().isEmpty());

    // Row 1 is a record here: naming the field must leave its value alone, and the name must
    // survive the table's JSON form.
    SpreadsheetSheet records;
    records.mutableCells().insert(CellAddress(1, 2), textCell(QStringLiteral("first record")));
    records.setFieldName(2, QStringLiteral("Status"));
    EXPECT_EQ(records.rawValue(1, 2), QStringLiteral("first record"));
    EXPECT_EQ(records.fieldName(2), QStringLiteral("Status"));
    const SpreadsheetSheet decoded = SpreadsheetSheet::fromJson(records.toJson());
    EXPECT_EQ(decoded, records);
    EXPECT_EQ(decoded.fieldName(2), QStringLiteral("Status"));
    // A table without field names leaves the key out of its JSON.
    EXPECT_FALSE(SpreadsheetSheet().toJson().contains(QStringLiteral("fieldNames")));
}

TEST(TableViews, NormalizeViews)
{
    // Starts from a complete default view and overrides just the two properties that the cases
    // vary.
    const auto view = [](const char* name, bool isDefault) {
        SheetView v = SheetView::makeDefault();
        v.name = QString::fromUtf8(name);
        v.isDefault = isDefault;
        return v;
    };
    struct Case {
        const char* label;
        QList<SheetView> views;
        // When false, a fresh identifier is used that matches no view in the list, so normalising
        // has to choose another.
        bool keepActive; // whether activeViewID names views[1]
        QList<bool> flags; // isDefault after normalising
        QString firstName;
        qsizetype activeIndex;
    };
    const QList<SheetView> twoFlagged { view("One", true), view("Two", true) };
    const QList<SheetView> noneFlaggedUnnamed { view("", false), view("Two", false) };
    const QList<SheetView> noneFlaggedNamed { view("Mine", false), view("Two", false) };
    const QList<SheetView> secondFlagged { view("One", false), view("Two", true) };
    // If no view is flagged, the first becomes the default, and it takes the name "All" only when
    // its own is empty. If some are flagged, the flags stay as they are, even two at once. A
    // dangling active id goes to the first flagged view, which is index 1 in the last case.
    const Case cases[] = {
        { "two flagged stay flagged", twoFlagged, true, { true, true }, QStringLiteral("One"), 1 },
        { "unnamed first becomes All", noneFlaggedUnnamed, false, { true, false }, QStringLiteral("All"), 0 },
        { "named first keeps its name", noneFlaggedNamed, false, { true, false }, QStringLiteral("Mine"), 0 },
        { "dangling active goes to first default", secondFlagged, false, { false, true }, QStringLiteral("One"), 1 },
    };
    for (const Case& c : cases) {
        SpreadsheetSheet sheet;
        sheet.setViews(c.views);
        sheet.setActiveViewID(
            c.keepActive ? std::optional<QUuid>(c.views[1].id) : std::optional<QUuid>(QUuid::createUuid()));
        sheet.normalizeViews();
        QList<bool> flags;
        for (const SheetView& v : sheet.views())
            flags.append(v.isDefault);
        EXPECT_EQ(flags, c.flags) << c.label;
        EXPECT_EQ(sheet.views()[0].name, c.firstName) << c.label;
        EXPECT_EQ(sheet.activeViewID(), sheet.views()[c.activeIndex].id) << c.label;
    }

    // With no views at all, normalising must create a default view and make it active. It also
    // brings the field identifiers in line with the hint of 6, without a separate call to
    // ensureStableIdentifiers.
    SpreadsheetSheet empty;
    empty.setViews({});
    empty.setActiveViewID(std::nullopt);
    empty.setColumnCountHint(6);
    empty.normalizeViews();
    ASSERT_EQ(empty.views().size(), 1);
    EXPECT_TRUE(empty.views()[0].isDefault);
    EXPECT_EQ(empty.activeViewID(), empty.views()[0].id);
    EXPECT_EQ(empty.fieldIDs().size(), 6);
}

// Trimming lowers the column count to the last column inside the grid that has content, and never
// below one. The cases settle what counts as content.
TEST(TableTrimming, DropsEmptyTrailingColumns)
{
    struct Case {
        const char* label;
        qint64 columns;
        bool usesHeaderRow;
        std::function<void(SpreadsheetSheet&)> fill;
        qint64 expectedColumns;
    };
    // Writes straight into the cells without looking at the column hint, which lets cases place
    // content beyond the grid.
    const auto put = [](SpreadsheetSheet& sheet, qint64 row, qint64 column, const Cell& cell) {
        sheet.mutableCells().insert(CellAddress(row, column), cell);
    };
    // Header text counts unless, with outer spaces removed, it is the automatic name of its own
    // column: " Field 3 " in column 3 does not count, but "Field 4" there does. Without a header
    // row the same text in row 1 is ordinary data. A type other than text, or an entry in the
    // field options, keeps a column that has no cells; widths and blank text do not.
    const Case cases[] = {
        { "no content leaves one column", 6, false, [](SpreadsheetSheet&) {}, 1 },
        { "one column is left alone", 1, false, [&](SpreadsheetSheet& s) { put(s, 1, 3, textCell("x")); }, 1 },
        { "content in column 2", 6, false, [&](SpreadsheetSheet& s) { put(s, 4, 2, textCell("x")); }, 2 },
        { "automatic header name is no content", 6, true,
            [&](SpreadsheetSheet& s) { put(s, 1, 3, textCell(" Field 3 ")); }, 1 },
        { "changed header keeps its column", 6, true, [&](SpreadsheetSheet& s) { put(s, 1, 3, textCell("Field 4")); },
            3 },
        { "header row ignores AI results", 6, true,
            [&](SpreadsheetSheet& s) {
                // The raw text is empty, so the AI result is the one thing that could keep column
                // 3, and in the header row it must not.
                Cell c { QString() };
                c.setAiResult(tableAIResult());
                put(s, 1, 3, c);
            },
            1 },
        { "row 1 is content without a header row", 6, false,
            [&](SpreadsheetSheet& s) { put(s, 1, 3, textCell("Field 3")); }, 3 },
        { "typed column with no cells", 6, false,
            [](SpreadsheetSheet& s) { s.mutableColumnTypes().insert(4, SheetColumnType::number); }, 4 },
        { "text type is no content", 6, false,
            [](SpreadsheetSheet& s) { s.mutableColumnTypes().insert(5, SheetColumnType::text); }, 1 },
        { "field options of any kind", 6, false,
            [](SpreadsheetSheet& s) { s.mutableFieldOptions().insert(3, FieldOptions()); }, 3 },
        { "blank cell is no content", 6, false, [&](SpreadsheetSheet& s) { put(s, 2, 5, textCell(" \n\t")); }, 1 },
        { "computed value counts", 6, false,
            [&](SpreadsheetSheet& s) {
                // Raw text is empty here too, which leaves the computed value alone to keep column
                // 5.
                Cell c { QString() };
                c.setComputedValue(QStringLiteral("7"));
                put(s, 2, 5, c);
            },
            5 },
        { "AI result counts outside the header", 6, true,
            [&](SpreadsheetSheet& s) {
                // The same cell as in the header case but one row lower, where it is a record and
                // its AI result keeps column 3.
                Cell c { QString() };
                c.setAiResult(tableAIResult());
                put(s, 2, 3, c);
            },
            3 },
        { "widths alone are no content", 6, false,
            [](SpreadsheetSheet& s) { s.mutableColumnWidths().insert(6, 200.0); }, 1 },
        { "content beyond the grid is ignored", 6, false,
            [&](SpreadsheetSheet& s) {
                // The cell in column 9 and the type on column 8 lie beyond a grid of six, so
                // neither may stop the trim. Both must also be gone afterwards, as the loops below
                // check.
                put(s, 2, 9, textCell("x"));
                s.mutableColumnTypes().insert(8, SheetColumnType::date);
            },
            1 },
    };
    for (const Case& c : cases) {
        SpreadsheetSheet sheet = sheetWithColumns(c.columns, c.usesHeaderRow);
        c.fill(sheet);
        sheet.trimTrailingEmptyColumns();
        EXPECT_EQ(sheet.columnCountHint(), c.expectedColumns) << c.label;
        EXPECT_EQ(sheet.fieldIDs().size(), c.expectedColumns) << c.label;
        // If the count did not change, nothing is cut and content beyond the grid may remain: in
        // "one column is left alone" the cell in column 3 stays.
        if (c.expectedColumns == c.columns)
            continue;
        // After a real trim no cell, type or width may refer to a column that no longer exists.
        for (auto it = sheet.cells().cbegin(); it != sheet.cells().cend(); ++it)
            EXPECT_LE(it.key().column, c.expectedColumns) << c.label;
        for (qint64 key : sheet.columnTypes().keys())
            EXPECT_LE(key, c.expectedColumns) << c.label;
        for (qint64 key : sheet.columnWidths().keys())
            EXPECT_LE(key, c.expectedColumns) << c.label;
    }
}

TEST(TableTrimming, CutsViewsToTheKeptColumns)
{
    SpreadsheetSheet sheet = sheetWithColumns(6);
    const QList<QUuid> fieldIDs = sheet.fieldIDs();
    // This cell makes column 2 the last one with content, so the sheet goes from 6 columns to 2.
    // The cell in column 9 is outside the grid and does not count.
    sheet.mutableCells().insert(CellAddress(3, 2), textCell(QStringLiteral("kept")));
    sheet.mutableCells().insert(CellAddress(3, 9), textCell(QStringLiteral("outside")));
    sheet.mutableColumnWidths() = { { 1, 50 }, { 2, 60 }, { 5, 70 } };
    // The reference is used just to fill the view. After the trim the view is fetched again, since
    // trimming may replace the list behind it.
    SheetView& view = sheet.mutableViews()[0];
    // The rule for column 5 comes first in the list, so dropping it also shows that the remaining
    // rules, 1 and 2, keep their order.
    view.filters = { ViewFilterRule(QUuid::createUuid(), 5, ViewFilterOperation::equals, QStringLiteral("a")),
        ViewFilterRule(QUuid::createUuid(), 1, ViewFilterOperation::isEmpty, QString()),
        ViewFilterRule(QUuid::createUuid(), 2, ViewFilterOperation::contains, QStringLiteral("b")) };
    view.sorts = { ViewSortRule { QUuid::createUuid(), 6, ViewSortDirection::ascending },
        ViewSortRule { QUuid::createUuid(), 2, ViewSortDirection::descending } };
    view.hiddenColumns = { 1, 5 };
    // The user's order survives the cut: 5, 2, 1, 6 becomes 2, 1 and is not sorted.
    view.columnOrder = { 5, 2, 1, 6 };
    view.columnWidths = { { 2, 10 }, { 6, 20 } };
    // More frozen columns than will be left, so the count must come down from 4 to 2.
    view.frozenColumnCount = 4;
    // Names the sixth field, which the trim removes. This list holds identifiers rather than
    // column numbers, and trimming leaves it alone.
    view.kanban.visibleFieldIDs = { fieldIDs[5] };

    sheet.trimTrailingEmptyColumns();

    EXPECT_EQ(sheet.columnCountHint(), 2);
    EXPECT_EQ(sheet.fieldIDs(), fieldIDs.mid(0, 2));
    EXPECT_FALSE(sheet.cells().contains(CellAddress(3, 9)));
    EXPECT_EQ(sheet.columnWidths(), (QMap<qint64, double> { { 1, 50 }, { 2, 60 } }));
    const SheetView& trimmed = sheet.views()[0];
    ASSERT_EQ(trimmed.filters.size(), 2);
    EXPECT_EQ(trimmed.filters[0].column, 1);
    EXPECT_EQ(trimmed.filters[1].column, 2);
    ASSERT_EQ(trimmed.sorts.size(), 1);
    EXPECT_EQ(trimmed.sorts[0].column, 2);
    EXPECT_EQ(trimmed.hiddenColumns, QSet<qint64> { 1 });
    EXPECT_EQ(trimmed.columnOrder, (QList<qint64> { 2, 1 }));
    EXPECT_EQ(trimmed.columnWidths, (QMap<qint64, double> { { 2, 10 } }));
    EXPECT_EQ(trimmed.frozenColumnCount, 2);
    EXPECT_EQ(trimmed.kanban.visibleFieldIDs, QList<QUuid> { fieldIDs[5] }) << "fields by id are not touched";
}

// Content in column 6 means there is no trailing empty column. The sheet must then stay as it is,
// including the cell in column 9 that a real trim would have dropped.
TEST(TableTrimming, ACellBeyondTheGridStaysWhenNothingIsTrimmed)
{
    SpreadsheetSheet sheet = sheetWithColumns(6);
    sheet.mutableCells().insert(CellAddress(2, 6), textCell(QStringLiteral("last")));
    sheet.mutableCells().insert(CellAddress(2, 9), textCell(QStringLiteral("outside")));
    sheet.trimTrailingEmptyColumns();
    EXPECT_EQ(sheet.columnCountHint(), 6);
    EXPECT_TRUE(sheet.cells().contains(CellAddress(2, 9)));
}

TEST(TableJson, RoundTripKeepsEveryField)
{
    // Gives many properties a value other than the default, because a property lost in the JSON
    // would otherwise come back as its default and go unnoticed.
    SpreadsheetSheet sheet = sheetWithColumns(5, true);
    sheet.setName(QStringLiteral("Tasks"));
    sheet.setRowCountHint(40);
    // Extends the identifiers to the new row hint, so that the decoded table has the same lists to
    // compare with.
    sheet.ensureStableIdentifiers();
    for (qint64 row = 1; row <= 12; ++row) {
        for (qint64 column = 1; column <= 5; ++column)
            sheet.mutableCells().insert(
                CellAddress(row, column), textCell(QStringLiteral("r%1c%2").arg(row).arg(column)));
    }
    sheet.mutableColumnWidths() = { { 1, 180.5 }, { 3, 90 } };
    sheet.mutableColumnTypes() = { { 2, SheetColumnType::number }, { 3, SheetColumnType::date } };
    sheet.mutableFieldOptions().insert(4, FieldOptions());
    // The first view stays the default and this one is made active, so the round trip must keep
    // the stored active id and not choose the default view.
    SheetView second = SheetView::makeDefault();
    second.isDefault = false;
    second.name = QStringLiteral("Board");
    second.type = SheetViewType::kanban;
    sheet.mutableViews().append(second);
    sheet.setActiveViewID(second.id);

    const QJsonObject json = sheet.toJson();
    // Each cell takes two entries, its address and its content, so 12 rows of 5 columns give 120.
    EXPECT_EQ(json.value(QStringLiteral("cells")).toArray().size(), 2 * 12 * 5);
    EXPECT_EQ(SpreadsheetSheet::fromJson(json), sheet);
    // Encoding the decoded table again must give the same JSON, so loading and saving does not
    // alter a stored table.
    EXPECT_EQ(SpreadsheetSheet::fromJson(json).toJson(), json);

    // An unset active view leaves the key out rather than writing null.
    sheet.setActiveViewID(std::nullopt);
    EXPECT_FALSE(sheet.toJson().contains(QStringLiteral("activeViewID")));
}

TEST(TableVisibleGrid, HoldsAView)
{
    VisibleGrid grid;
    // Rows are listed in display order, which need not be ascending.
    grid.rows = { 3, 1, 2 };
    grid.columns = { 2 };
    grid.layoutSheet = sheetWithColumns(2);
    grid.displayRowCount = 3;
    VisibleGrid copy = grid;
    EXPECT_EQ(copy, grid);
    // The displayed row count is optional and takes part in the comparison, so clearing it alone
    // makes the two grids unequal.
    copy.displayRowCount.reset();
    EXPECT_FALSE(copy == grid);
}
