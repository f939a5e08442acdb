/*
 * Decodes JSON blueprints, turns them into workbooks with ZadProjectWorkbookBuilder and reads the
 * result back through small helpers for cells, columns, headers and view names. A build makes
 * sheets from the tables, fills them with supplied or generated records, joins linked records and
 * adds the proposed views. Tests find fields and records by position in fieldIDs() and
 * recordIDs(), since the blueprint carries keys and not the ids a workbook uses. Some tests skip
 * the full build and call its parts directly: key cleaning, the text and number generators, and
 * the step that writes the text of link cells.
 */
#include "Assistant/ZadProjectWorkbookBuilder.h"
#include "Cloud/CloudJson.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using namespace zavovoz::cloud;
using Builder = ZadProjectWorkbookBuilder;

namespace {

// The blueprints below leave out members such as views and sampleRecords, so the decoder has to
// accept their absence too.
ZavovozCloudZadProjectBlueprint blueprint(const char* json)
{
    return decodeCloudJson<ZavovozCloudZadProjectBlueprint>(QByteArray(json));
}

// Returns a reference to a sheet of the workbook, so the workbook has to stay alive while the
// result is used.
const SpreadsheetSheet& table(const Workbook& workbook, const QString& name)
{
    for (const SpreadsheetSheet& sheet : workbook.sheets())
        if (sheet.name() == name)
            return sheet;
    // ADD_FAILURE marks the test as failed but does not stop it, so a usable reference still has
    // to be returned; the first sheet serves.
    ADD_FAILURE() << "no table " << name.toStdString();
    return workbook.sheets().first();
}

// Row 1 is the header: record k (from 0) is row k + 2.
QString text(const SpreadsheetSheet& sheet, qint64 record, qint64 column) { return sheet.rawValue(record + 2, column); }

// The default of five matches the number of records the builder fills in when a blueprint supplies
// none.
QStringList column(const SpreadsheetSheet& sheet, qint64 column, qint64 records = 5)
{
    QStringList texts;
    for (qint64 record = 0; record < records; ++record)
        texts.append(text(sheet, record, column));
    return texts;
}

// Reads up to the sheet's full width, so padding columns the blueprint did not ask for show up as
// well.
QStringList headers(const SpreadsheetSheet& sheet)
{
    QStringList names;
    for (qint64 c = 1; c <= sheet.columnCountHint(); ++c)
        names.append(sheet.rawValue(1, c));
    return names;
}

QStringList viewNames(const SpreadsheetSheet& sheet)
{
    QStringList names;
    for (const SheetView& view : sheet.views())
        names.append(view.name);
    return names;
}

} // namespace

TEST(ZadProjectWorkbookBuilder, refusesABlueprintWithoutFields)
{
    // Two ways to have no fields at all: no tables, and a table with an empty field list. The view
    // in the second must not count as structure.
    for (const char* json :
        { R"({"projectName":"P"})",
            R"({"projectName":"P","tables":[{"key":"a","name":"A","fields":[]}],"views":[{"key":"v","name":"V","tableKey":"a"}]})" }) {
        try {
            Builder::makeWorkbook(blueprint(json));
            // Reached only if makeWorkbook returned instead of throwing. An exception of another
            // type is not caught here and fails the test as well.
            ADD_FAILURE() << json;
        } catch (const ZavovozCloudZadProjectWorkbookError& error) {
            EXPECT_EQ(error.kind(), ZavovozCloudZadProjectWorkbookError::Kind::emptyBlueprint);
            EXPECT_EQ(error.description(), "Zad did not return enough project structure to create a project.");
        }
    }
}

// One usable field is the least a build accepts. The blank names test the fallbacks, and the
// second table, having no fields, is left out without stopping the build.
TEST(ZadProjectWorkbookBuilder, buildsOneFieldTableWithPaddingColumnsRowsAndGeneratedRecords)
{
    const Workbook workbook = Builder::makeWorkbook(blueprint(R"({"projectName":"  ",
        "plannedAutomations":["Email me"],
        "tables":[{"key":"inventory","name":" ","fields":[{"key":"item","name":" Item name ","type":"text"}]},
                  {"key":"empty","name":"Empty","fields":[]}]})"));

    EXPECT_EQ(workbook.name(), "Zad Project");
    EXPECT_EQ(workbook.version(), 1);
    // Planned automations are only sentences in the blueprint, and no automation is made from
    // them.
    EXPECT_TRUE(workbook.automations().isEmpty());
    ASSERT_EQ(workbook.sheets().size(), 1);
    const SpreadsheetSheet& sheet = workbook.sheets().first();
    EXPECT_EQ(sheet.name(), "Table");
    // A table is widened to four columns, so the one field is followed by Field 2 to Field 4.
    EXPECT_EQ(headers(sheet), QStringList({ "Item name", "Field 2", "Field 3", "Field 4" }));
    EXPECT_EQ(sheet.rowCountHint(), 32);
    EXPECT_EQ(sheet.columnCountHint(), 4);
    EXPECT_EQ(sheet.fieldIDs().size(), 4);
    // The sheet's 32 rows minus the header. There are 31 records with ids, though only the first
    // five hold values, as the blank sixth one below shows.
    EXPECT_EQ(sheet.recordIDs().size(), 31);
    EXPECT_TRUE(sheet.usesHeaderRow());
    // The text field's column has its entry; padding columns have none.
    EXPECT_EQ(sheet.columnTypes(), (QMap<qint64, SheetColumnType> { { 1, SheetColumnType::text } }));
    EXPECT_TRUE(sheet.fieldOptions().isEmpty());
    // A blank table name generates from the fallback "Record".
    EXPECT_EQ(column(sheet, 1), QStringList({ "Record 1", "Record 2", "Record 3", "Record 4", "Record 5" }));
    EXPECT_EQ(text(sheet, 5, 1), "");
    ASSERT_EQ(sheet.views().size(), 1);
    EXPECT_TRUE(sheet.views().first().isDefault);
    EXPECT_EQ(sheet.views().first().name, "All");
    // The default view is also the one that opens.
    EXPECT_EQ(sheet.activeViewID(), sheet.views().first().id);
}

// One column for each kind of field, plus those that cannot be filled: a link to a table that is
// left out, a link without a target and a select whose labels are blank.
TEST(ZadProjectWorkbookBuilder, mapsEveryFieldTypeWithOptionsAndGeneratedValues)
{
    const Workbook workbook = Builder::makeWorkbook(blueprint(R"({"projectName":" Shop ","tables":[
        {"key":"products","name":"Products","fields":[
          {"key":"name","name":"Name","type":"text"},
          {"key":"in_stock","name":"In stock","type":"checkbox"},
          {"key":"due","name":"Due","type":"date"},
          {"key":"email","name":"Contact","type":"email"},
          {"key":"tags","name":"Tags","type":"multiSelect","options":["A","B","C"]},
          {"key":"unit_price","name":"Unit price","type":"number"},
          {"key":"priority","name":"Priority","type":"singleSelect","options":[" High ","high",""]},
          {"key":"site","name":"Site","type":"url"},
          {"key":"supplier","name":"Supplier","type":"linkedRecord","targetTableKey":"suppliers"},
          {"key":"nowhere","name":"Nowhere","type":"linkedRecord","targetTableKey":"ghosts"},
          {"key":"loose","name":"Loose","type":"linkedRecord"},
          {"key":"none","name":"None","type":"singleSelect","options":[" ",""]}]},
        {"key":"suppliers","name":"suppliers","fields":[{"key":"title","name":"Title","type":"text"},
                                                       {"key":"reorder_level","name":"Level","type":"number"}]},
        {"key":"ghosts","name":"Ghosts","fields":[]}]})"));

    EXPECT_EQ(workbook.name(), "Shop");
    ASSERT_EQ(workbook.sheets().size(), 2);
    const SpreadsheetSheet& products = table(workbook, "Products");
    const SpreadsheetSheet& suppliers = table(workbook, "suppliers");
    using T = SheetColumnType;
    // The map is ordered by column number, so its values follow the fields. Links that lead
    // nowhere keep their type, even though they get no options.
    EXPECT_EQ(products.columnTypes().values(),
        QList<T>({ T::text, T::boolean, T::date, T::email, T::multiSelect, T::number, T::singleSelect, T::url,
            T::linkedRecord, T::linkedRecord, T::linkedRecord, T::singleSelect }));
    EXPECT_EQ(products.columnCountHint(), 12);

    // Select labels normalised; no colours; a select without labels has no options.
    ASSERT_TRUE(products.fieldOptions().value(7).select);
    const QList<SelectOption> priority = products.fieldOptions().value(7).select->options;
    // " High " is trimmed, "high" repeats it in another case and the blank label is dropped, so
    // one label remains, in the spelling that came first.
    ASSERT_EQ(priority.size(), 1);
    EXPECT_EQ(priority.first().label, "High");
    EXPECT_FALSE(priority.first().colorID);
    EXPECT_FALSE(products.fieldOptions().contains(12));
    EXPECT_EQ(products.fieldOptions().value(5).select->options.size(), 3);

    // Links point to a built table only; the target's first field names its records.
    const FieldOptions link = products.fieldOptions().value(9);
    ASSERT_TRUE(link.linkedRecord);
    EXPECT_EQ(link.linkedRecord->targetTableID, suppliers.id());
    EXPECT_TRUE(link.linkedRecord->allowsMultiple);
    EXPECT_FALSE(link.linkedRecord->inverseFieldID);
    EXPECT_EQ(link.linkedRecord->displayFieldID, suppliers.fieldIDs().first());
    // The options hold the link and nothing else.
    EXPECT_FALSE(link.select || link.lookup || link.button || link.file);
    EXPECT_FALSE(products.fieldOptions().contains(10));
    EXPECT_FALSE(products.fieldOptions().contains(11));
    EXPECT_EQ(suppliers.columnCountHint(), 4); // no inverse field was added

    // Generated names take the table's name in the singular and count from 1, while record
    // positions count from 0.
    EXPECT_EQ(column(products, 1), QStringList({ "Product 1", "Product 2", "Product 3", "Product 4", "Product 5" }));
    EXPECT_EQ(column(products, 2), QStringList({ "true", "false", "true", "false", "true" }));
    EXPECT_EQ(
        column(products, 3), QStringList({ "2026-07-01", "2026-07-02", "2026-07-03", "2026-07-04", "2026-07-05" }));
    // Position 2 is the third record, hence contact3.
    EXPECT_EQ(text(products, 2, 4), "contact3@" + Builder::sampleDomain());
    // A multiple select takes two neighbouring labels starting at the record's position and wraps
    // at the end: with three labels, the record at position 2 gets C and then A.
    EXPECT_EQ(column(products, 5), QStringList({ "A, B", "B, C", "C, A", "A, B", "B, C" }));
    // The hint "unit price" selects a series that starts at 14 and rises by 5.
    EXPECT_EQ(column(products, 6), QStringList({ "14", "19", "24", "29", "34" }));
    // The value is written as text, yet the cell still has the number type.
    EXPECT_EQ(products.cells().cell(CellAddress(2, 6))->type, CellType::number);
    // With a single label left after cleaning, every record gets that one.
    EXPECT_EQ(column(products, 7), QStringList({ "High", "High", "High", "High", "High" }));
    // The path is made from the table and the record's number, so position 1 gives products-2.
    EXPECT_EQ(text(products, 1, 8), "https://" + Builder::sampleDomain() + "/products-2");
    EXPECT_EQ(column(products, 12), QStringList({ "", "", "", "", "" }));
    EXPECT_EQ(
        column(suppliers, 1), QStringList({ "Supplier 1", "Supplier 2", "Supplier 3", "Supplier 4", "Supplier 5" }));
    // The series starting at 7 with a step of 2 comes from the key reorder_level, as the name
    // "Level" alone does not mention reordering.
    EXPECT_EQ(column(suppliers, 2), QStringList({ "7", "9", "11", "13", "15" }));

    // Each product links by default to the supplier at its own position, and shows its name.
    EXPECT_EQ(column(products, 9), column(suppliers, 1));
    EXPECT_EQ(products.cells().cell(CellAddress(2, 9))->computedValue(), "Supplier 1");
    EXPECT_EQ(column(products, 10), QStringList({ "", "", "", "", "" }));
    // Five links for 31 records: the blank rows after the filled ones get none, and neither do the
    // two link fields without a usable target.
    ASSERT_EQ(workbook.recordLinks().size(), 5);
    for (qsizetype i = 0; i < 5; ++i) {
        EXPECT_EQ(workbook.recordLinks().at(i).sourceRecordID, products.recordIDs().at(i));
        // Index 8 is the Supplier field, which sits in column 9.
        EXPECT_EQ(workbook.recordLinks().at(i).sourceFieldID, products.fieldIDs().at(8));
        EXPECT_EQ(workbook.recordLinks().at(i).targetRecordIDs, QList<QUuid>({ suppliers.recordIDs().at(i) }));
    }
}

// The field is declared as a number, but the supplied values are of many kinds. They are written
// down as they read, and the type of a cell follows its text and not the field.
TEST(ZadProjectWorkbookBuilder, writesSuppliedValuesAsTextAndKeepsTheirCellTypes)
{
    const Workbook workbook = Builder::makeWorkbook(blueprint(R"({"projectName":"P","tables":[
        {"key":"t","name":"T","fields":[{"key":"v","name":"V","type":"number"},{"key":"n","name":"Notes","type":"text"}]}],
      "sampleRecords":[
        {"key":"a","tableKey":"t","values":{"v":3}},
        {"key":"b","tableKey":"t","values":{"v":-4,"stray":"x"}},
        {"key":"c","tableKey":"t","values":{"v":2.5}},
        {"key":"d","tableKey":"t","values":{"v":["a","b"]}},
        {"key":"e","tableKey":"t","values":{"v":true}},
        {"key":"f","tableKey":"t","values":{"v":"=1+1"}},
        {"key":"g","tableKey":"t","values":{"v":1e20}},
        {"key":"h","tableKey":"t","values":{"v":"  "}},
        {"key":"i","tableKey":"t","values":{"v":{"linkedRecordKeys":["a"]}}},
        {"key":"j","tableKey":"other","values":{"v":1}}]})"));

    const SpreadsheetSheet& sheet = workbook.sheets().first();
    // Nine supplied records do not shorten the table; it keeps its usual 31.
    EXPECT_EQ(sheet.recordIDs().size(), 31);
    // List items are joined with a comma, and 1e20 keeps its exponent form. The last three are
    // blank for different reasons: h is blank text, i holds link keys in a field that is not a
    // link, and j names a table that does not exist, so the tenth row has no record supplied for
    // it.
    EXPECT_EQ(column(sheet, 1, 10), QStringList({ "3", "-4", "2.5", "a, b", "true", "=1+1", "1e+20", "", "", "" }));
    EXPECT_EQ(sheet.cells().cell(CellAddress(2, 1))->type, CellType::number);
    EXPECT_EQ(sheet.cells().cell(CellAddress(4, 1))->type, CellType::number);
    // Row 5 is record 3, the joined list "a, b", and row 7 below is record 5, whose leading equals
    // sign makes it a formula.
    EXPECT_EQ(sheet.cells().cell(CellAddress(5, 1))->type, CellType::text);
    EXPECT_EQ(sheet.cells().cell(CellAddress(7, 1))->type, CellType::formula);
    // A plain value is stored once, without a computed value beside it. Link cells differ: they
    // carry their text in both places.
    EXPECT_FALSE(sheet.cells().cell(CellAddress(2, 1))->computedValue());
    // Missing values are generated at the record's own position.
    EXPECT_EQ(column(sheet, 2, 2), QStringList({ "Starter note 1", "Starter note 2" }));
    // The key of no field leaves no cell anywhere.
    for (auto it = sheet.cells().cbegin(); it != sheet.cells().cend(); ++it)
        EXPECT_NE(it->rawValue, "x");
}

// A table has room for the header and its records, but not fewer than 32 rows: 40 records need 41
// rows, and 6 stay within the 32.
TEST(ZadProjectWorkbookBuilder, sizesTablesByTheirRecords)
{
    QByteArray many
        = R"({"projectName":"P","tables":[{"key":"t","name":"T","fields":[{"key":"f","name":"F","type":"text"}]},
        {"key":"s","name":"S","fields":[{"key":"f","name":"F","type":"text"}]}],"sampleRecords":[)";
    // The comma is written before every record but the first. The second loop can write it each
    // time because the forty records before it are already there.
    for (int i = 0; i < 40; ++i)
        many += QByteArray(i ? "," : "") + R"({"key":"r)" + QByteArray::number(i) + R"(","tableKey":"t"})";
    for (int i = 0; i < 6; ++i)
        many += R"(,{"key":"q)" + QByteArray::number(i) + R"(","tableKey":"s"})";
    many += "]}";
    const Workbook workbook = Builder::makeWorkbook(decodeCloudJson<ZavovozCloudZadProjectBlueprint>(many));
    const SpreadsheetSheet& large = table(workbook, "T");
    const SpreadsheetSheet& small = table(workbook, "S");
    EXPECT_EQ(large.rowCountHint(), 41);
    EXPECT_EQ(large.recordIDs().size(), 40);
    // The records carry no values, so the generator fills them in up to the last one supplied, at
    // position 39.
    EXPECT_EQ(text(large, 39, 1), "T 40");
    EXPECT_EQ(small.rowCountHint(), 32);
    EXPECT_EQ(small.recordIDs().size(), 31);
    EXPECT_EQ(text(small, 5, 1), "S 6");
    // Six records are more than the five a table is topped up to, so nothing is generated for the
    // seventh row.
    EXPECT_EQ(text(small, 6, 1), "");
}

// Calls the cleaning step alone, with a minimum of five records per table, to see the keys that a
// finished workbook no longer shows.
TEST(ZadProjectWorkbookBuilder, cleansRecordKeysAndTopsTablesUp)
{
    const QList<ZavovozCloudZadTable> tables = blueprint(R"({"projectName":"P","tables":[
        {"key":"Tasks","name":"Tasks","fields":[{"key":"title","name":"Title","type":"text"}]},
        {"key":"inventory","name":"Inventory","fields":[{"key":"title","name":"Title","type":"text"}]}]})")
                                                   .tables;
    const ZavovozCloudZadProjectBlueprint records = blueprint(R"({"projectName":"P","sampleRecords":[
        {"key":"Task A","tableKey":"Tasks","values":{"title":"Mine"}},
        {"key":"!!!","tableKey":"Tasks"},
        {"key":" ","tableKey":"Tasks"},
        {"key":"task-a","tableKey":"Tasks"},
        {"key":"x","tableKey":"tasks"},
        {"key":"y","tableKey":"nothing"}]})");

    // The result is grouped by table in the order of the tables, whatever order the records came
    // in.
    const QList<ZavovozCloudZadSampleRecord> cleaned
        = Builder::normalizedSampleRecords(records.sampleRecords, tables, 5);
    QStringList keys;
    for (const ZavovozCloudZadSampleRecord& record : cleaned)
        keys.append(record.tableKey + "/" + record.key);
    // "Task A" slugs to task_a, and "task-a" then collides with it and becomes task_a_2. "!!!"
    // leaves nothing to slug and is named after its place, row_2, while the blank key becomes
    // legacy_row_3. Table keys must match exactly, so x under "tasks" is dropped and tasks_5 fills
    // the gap. Inventory has no records and gets all five.
    EXPECT_EQ(keys,
        QStringList({ "Tasks/task_a", "Tasks/row_2", "Tasks/legacy_row_3", "Tasks/task_a_2", "Tasks/tasks_5",
            "inventory/inventory_1", "inventory/inventory_2", "inventory/inventory_3", "inventory/inventory_4",
            "inventory/inventory_5" }));
    // A supplied value is kept, and a missing one is generated from the record's place within its
    // table, so the second record reads "Task 2".
    EXPECT_EQ(cleaned.at(0).values.value("title"), ZavovozCloudZadSampleValue(QString("Mine")));
    EXPECT_EQ(cleaned.at(1).values.value("title"), ZavovozCloudZadSampleValue(QString("Task 2")));

    const QList<ZavovozCloudZadSampleRecord> two = Builder::normalizedSampleRecords(
        blueprint(
            R"({"projectName":"P","sampleRecords":[{"key":"a","tableKey":"Tasks"},{"key":"b","tableKey":"Tasks"}]})")
            .sampleRecords,
        tables.mid(0, 1), 5);
    QStringList added;
    for (const ZavovozCloudZadSampleRecord& record : two)
        added.append(record.key);
    // Added records count on from the supplied ones, so the first new key ends in 3 and not in 1.
    EXPECT_EQ(added, QStringList({ "a", "b", "tasks_3", "tasks_4", "tasks_5" }));
}

// Checks the text and number functions one by one, with edge cases that a full build would hide.
TEST(ZadProjectWorkbookBuilder, textFunctionsAndGenerators)
{
    EXPECT_EQ(Builder::slug("Order Items!", "x"), "order_items");
    EXPECT_EQ(Builder::slug("  __A--b ", "x"), "a_b");
    EXPECT_EQ(Builder::slug("Café Menü", "x"), "café_menü");
    EXPECT_EQ(Builder::slug("?!", "fallback"), "fallback");
    // Slugging "A" gives a, which is taken, as is a_2, so the search moves on to a_3. A name
    // without usable characters takes the fallback and its position plus one, here row_7. Both
    // results are added to the set.
    QSet<QString> used { "a", "a_2" };
    EXPECT_EQ(Builder::uniqueSlug("A", "row", 0, used), "a_3");
    EXPECT_EQ(Builder::uniqueSlug("--", "row", 6, used), "row_7");
    EXPECT_TRUE(used.contains("a_3") && used.contains("row_7"));
    EXPECT_EQ(Builder::humanizedName("PRODUCT_catalog", "R"), "Product Catalog");
    EXPECT_EQ(Builder::humanizedName("  ", "R"), "R");
    EXPECT_EQ(Builder::singularName("Categories"), "Category");
    EXPECT_EQ(Builder::singularName("products"), "Product");
    // The change from ies to y needs something in front of it. For "ies" alone only the final s
    // goes, which leaves "Ie".
    EXPECT_EQ(Builder::singularName("ies"), "Ie");
    EXPECT_EQ(Builder::singularName(""), "Record");

    struct NumberCase {
        const char* hint;
        double first;
        double second;
    };
    // The hint selects a series, and two positions are enough to show its start and its step:
    // "current stock" starts at 27 and rises by 7, "total" starts at 1250 and rises by 250.
    for (const NumberCase& c : { NumberCase { "minimum stock", 7, 9 }, NumberCase { "current stock", 27, 34 },
             NumberCase { "account", 13, 16 }, NumberCase { "unit price unit price", 14, 19 },
             NumberCase { "total", 1250, 1500 }, NumberCase { "rating", 10, 20 } }) {
        EXPECT_EQ(Builder::sampleNumber(c.hint, 0), c.first) << c.hint;
        EXPECT_EQ(Builder::sampleNumber(c.hint, 1), c.second) << c.hint;
    }
    struct TextCase {
        const char* hint;
        qsizetype position;
        const char* expected;
    };
    // The order of the rules matters: "sku code" contains code as well but gives SKU-001. A hint
    // with "name" uses the singular of the table's name, while a hint that matches no rule, such
    // as "status", uses the name as it is. Numbers are the position plus one.
    for (const TextCase& c : { TextCase { "sku code", 0, "SKU-001" }, TextCase { "phone", 0, "+1 555 0101" },
             TextCase { "address", 0, "101 Market Street" }, TextCase { "warehouse", 6, "South Warehouse" },
             TextCase { "description", 1, "Starter note 2" }, TextCase { "code", 11, "CODE-012" },
             TextCase { "product name", 2, "Order Line 3" }, TextCase { "status", 0, "Order Lines 1" } })
        EXPECT_EQ(Builder::sampleText(c.hint, "order_lines", c.position), c.expected) << c.hint;

    ZavovozCloudZadField date { "d", "D", {}, std::nullopt, ZavovozCloudZadFieldType::date };
    EXPECT_EQ(Builder::sampleValue(date, "T", 27), ZavovozCloudZadSampleValue(QString("2026-07-28")));
    // Days stop at the 28th, so a later position repeats that date and does not run into another
    // month.
    EXPECT_EQ(Builder::sampleValue(date, "T", 40), ZavovozCloudZadSampleValue(QString("2026-07-28")));
    ZavovozCloudZadField one { "m", "M", { "Only" }, std::nullopt, ZavovozCloudZadFieldType::multiSelect };
    // With one label there is no second to pair it with, and the label is not repeated.
    EXPECT_EQ(Builder::sampleValue(one, "T", 3), ZavovozCloudZadSampleValue(QStringList({ "Only" })));
    ZavovozCloudZadField link { "l", "L", {}, QString("t"), ZavovozCloudZadFieldType::linkedRecord };
    // A link has no value of its own here; it depends on the records of the target table, which
    // this function is not given.
    EXPECT_FALSE(Builder::sampleValue(link, "T", 0));
    ZavovozCloudZadField hinted { "unit_price", "Unit price", {}, std::nullopt, ZavovozCloudZadFieldType::number };
    // The hint is the key, with its underscores turned into spaces, followed by the name in lower
    // case.
    EXPECT_EQ(Builder::fieldHint(hinted), "unit price unit price");
}

// Nine views are proposed and four are built. The others repeat a name, name a table that does not
// exist or clash with the default view.
TEST(ZadProjectWorkbookBuilder, buildsTheProposedViewsAfterTheDefaultOne)
{
    const Workbook workbook = Builder::makeWorkbook(blueprint(R"({"projectName":"P","tables":[
        {"key":"t","name":"T","fields":[{"key":"title","name":"Title","type":"text"},
            {"key":"start","name":"Start","type":"date"},{"key":"status","name":"Status","type":"singleSelect"},
            {"key":"due","name":"Due","type":"date"},{"key":"prio","name":"Priority","type":"singleSelect","options":["a"]},
            {"key":"third","name":"Third","type":"date"}]},
        {"key":"u","name":"U","fields":[{"key":"day","name":"Day","type":"date"}]},
        {"key":"w","name":"W","fields":[{"key":"x","name":"X","type":"text"}]}],
      "views":[
        {"key":"1","name":"Board","tableKey":"t","type":"kanban"},
        {"key":"2","name":"board","tableKey":"t","type":"grid"},
        {"key":"3","name":"Board ","tableKey":"t"},
        {"key":"4","name":" ","tableKey":"t","type":"calendar"},
        {"key":"5","name":"","tableKey":"t"},
        {"key":"6","name":"","tableKey":"t","type":"grid"},
        {"key":"7","name":"all","tableKey":"t","type":"grid"},
        {"key":"8","name":"Elsewhere","tableKey":"nope","type":"grid"},
        {"key":"9","name":"Month","tableKey":"u","type":"calendar"}]})"));

    const SpreadsheetSheet& t = table(workbook, "T");
    // Names are trimmed and compared without regard to case, so "board" and "Board " fall to the
    // first "Board", and "all" to the default view. A blank name is replaced by one made from the
    // type, and since such names must differ too, views 5 and 6 leave a single "Grid view".
    EXPECT_EQ(viewNames(t), QStringList({ "All", "Board", "Calendar view", "Grid view" }));
    using V = SheetViewType;
    EXPECT_EQ(t.views().at(1).type, V::kanban);
    EXPECT_EQ(t.views().at(2).type, V::calendar);
    EXPECT_EQ(t.views().at(3).type, V::grid);
    EXPECT_EQ(t.activeViewID(), t.views().first().id);
    // The default view keeps empty board and calendar settings; only proposed views are matched to
    // fields.
    EXPECT_EQ(t.views().first().kanban, KanbanViewConfiguration());
    EXPECT_EQ(t.views().first().calendar, CalendarViewConfiguration());
    for (qsizetype i = 1; i < t.views().size(); ++i) {
        const SheetView& view = t.views().at(i);
        EXPECT_FALSE(view.isDefault);
        // Every proposed view carries the same board settings, whatever its type.
        EXPECT_EQ(view.kanban.groupFieldID, t.fieldIDs().at(2));
        // Dates are taken in field order: Start begins the calendar entry, Due ends it and Third
        // is not used. The board above groups by Status, the first single select, although
        // Priority is the one with labels.
        EXPECT_EQ(view.calendar.startDateFieldID, t.fieldIDs().at(1));
        EXPECT_EQ(view.calendar.endDateFieldID, t.fieldIDs().at(3));
        EXPECT_TRUE(view.gallery.showsFieldNames);
        EXPECT_FALSE(view.gallery.coverFieldID);
        EXPECT_EQ(view.rowDensity, 1.0);
        EXPECT_TRUE(view.createdAt.isValid());
    }
    const SpreadsheetSheet& u = table(workbook, "U");
    ASSERT_EQ(viewNames(u), QStringList({ "All", "Month" }));
    EXPECT_EQ(u.views().at(1).calendar.startDateFieldID, u.fieldIDs().first());
    // One date field can only be the start, so there is no end, and without a select field there
    // is nothing to group a board by.
    EXPECT_FALSE(u.views().at(1).calendar.endDateFieldID);
    EXPECT_FALSE(u.views().at(1).kanban.groupFieldID);
    // A table for which no view was proposed still has its default one.
    EXPECT_EQ(viewNames(table(workbook, "W")), QStringList({ "All" }));
}

// Covers links given by key, links filled in by position, self links, links in both directions and
// a link to a table without fields. Three tasks and two people are supplied, and both tables are
// topped up to five records, so positions 3 and 4 are generated in each.
TEST(ZadProjectWorkbookBuilder, linksRecordsByTheirKeysAndShowsTheTargetsNames)
{
    const Workbook workbook = Builder::makeWorkbook(blueprint(R"({"projectName":"P","tables":[
        {"key":"tasks","name":"Tasks","fields":[{"key":"title","name":"Title","type":"text"},
            {"key":"owner","name":"Owner","type":"linkedRecord","targetTableKey":"people"},
            {"key":"parent","name":"Parent","type":"linkedRecord","targetTableKey":"tasks"},
            {"key":"lost","name":"Lost","type":"linkedRecord","targetTableKey":"void"}]},
        {"key":"people","name":"People","fields":[{"key":"name","name":"Name","type":"text"},
            {"key":"works_on","name":"Works on","type":"linkedRecord","targetTableKey":"tasks"}]},
        {"key":"void","name":"Void","fields":[]}],
      "sampleRecords":[
        {"key":"Task 1","tableKey":"tasks","values":{"title":"Plan","owner":{"linkedRecordKeys":["Ann ", "bob"]},
            "lost":{"linkedRecordKeys":["x"]}}},
        {"key":"Task 2","tableKey":"tasks","values":{"title":"Build","owner":{"linkedRecordKeys":["nobody"]},
            "parent":{"linkedRecordKeys":["Task 1"]}}},
        {"key":"Task 3","tableKey":"tasks","values":{"title":"Ship","owner":{"linkedRecordKeys":["task_1"]},
            "parent":{"linkedRecordKeys":["task_1", "Task 2", "Task 1"]}}},
        {"key":"Ann","tableKey":"people","values":{"name":"Alpha","works_on":{"linkedRecordKeys":["Task 3"]}}},
        {"key":"Bob","tableKey":"people","values":{"name":"Beta"}}]})"));

    const SpreadsheetSheet& tasks = table(workbook, "Tasks");
    const SpreadsheetSheet& people = table(workbook, "People");
    ASSERT_EQ(workbook.sheets().size(), 2);
    const QUuid owner = tasks.fieldIDs().at(1);
    const QUuid parent = tasks.fieldIDs().at(2);
    // Keyed by record and field, the two things that name a link cell, so the checks below can ask
    // for one cell at a time. A missing key means that the cell has no link.
    QHash<QPair<QUuid, QUuid>, QList<QUuid>> links;
    for (const WorkbookRecordLink& link : workbook.recordLinks()) {
        EXPECT_NE(link.sourceFieldID, tasks.fieldIDs().at(3)) << "a link into a table that was not built";
        links.insert({ link.sourceRecordID, link.sourceFieldID }, link.targetRecordIDs);
    }
    // Both lists are in row order and hold more than the five filled records; the tests use
    // positions 0 to 4.
    const QList<QUuid> t = tasks.recordIDs();
    const QList<QUuid> p = people.recordIDs();

    // Both keys, in key order; "Ann " trims, "bob" is the slug of "Bob".
    EXPECT_EQ(links.value({ t.at(0), owner }), QList<QUuid>({ p.at(0), p.at(1) }));
    EXPECT_EQ(text(tasks, 0, 2), "Alpha, Beta");
    // A key that names nothing leaves no link and no text, and no default link either.
    EXPECT_FALSE(links.contains({ t.at(1), owner }));
    EXPECT_EQ(text(tasks, 1, 2), "");
    // Zad's own keys find their records, as do their slugs, repeats included.
    EXPECT_EQ(links.value({ t.at(1), parent }), QList<QUuid>({ t.at(0) }));
    EXPECT_EQ(text(tasks, 1, 3), "Plan");
    // The order and the repeat are both kept: task_1, Task 2 and Task 1 become the first, second
    // and first record again, and the text shows the same three.
    EXPECT_EQ(links.value({ t.at(2), parent }), QList<QUuid>({ t.at(0), t.at(1), t.at(0) }));
    EXPECT_EQ(text(tasks, 2, 3), "Plan, Build, Plan");
    // A key of another table does not resolve in the link's target.
    EXPECT_FALSE(links.contains({ t.at(2), owner }));
    // Records without keys link by position: to themselves through a self link, and to the
    // target at their position modulo its count.
    EXPECT_EQ(links.value({ t.at(0), parent }), QList<QUuid>({ t.at(0) }));
    EXPECT_EQ(links.value({ t.at(3), owner }), QList<QUuid>({ p.at(3) }));
    EXPECT_EQ(links.value({ t.at(4), owner }), QList<QUuid>({ p.at(4) }));
    // The target is a generated person, and "People" has no singular the builder knows, so the
    // name reads "People 4".
    EXPECT_EQ(text(tasks, 3, 2), "People 4");
    // The other way round, people link to tasks through a field of their own, shown by the
    // tasks' titles; Ann's link does not make Task 3 link back to her.
    const QUuid worksOn = people.fieldIDs().at(1);
    EXPECT_EQ(links.value({ p.at(0), worksOn }), QList<QUuid>({ t.at(2) }));
    EXPECT_EQ(text(people, 0, 2), "Ship");
    // Bob gives no key for this field, so the default applies and he is linked to the task at his
    // own position.
    EXPECT_EQ(links.value({ p.at(1), worksOn }), QList<QUuid>({ t.at(1) }));
    EXPECT_EQ(text(people, 1, 2), "Build");
    EXPECT_EQ(text(people, 0, 1), "Alpha");
    // Tasks has exactly its four fields and People is padded from two to four, so neither table
    // gained a column for links coming back.
    EXPECT_EQ(tasks.columnCountHint(), 4);
    EXPECT_EQ(people.columnCountHint(), 4);
    // Ordered by table, then record, then field.
    qsizetype previous = -1;
    for (const WorkbookRecordLink& link : workbook.recordLinks()) {
        const bool fromTasks = tasks.fieldIDs().contains(link.sourceFieldID);
        // Turns a link's place into one number that grows with table, record and field: 1000 for
        // the second table, 10 for each record and 1 for each field. Field 1 of record 2 in Tasks
        // is 21. This works because fewer than 10 fields and 100 records are in use, and a
        // strictly rising sequence also rules out two links for one cell.
        const qsizetype place = (fromTasks ? 0 : 1000) + (fromTasks ? t : p).indexOf(link.sourceRecordID) * 10
            + (fromTasks ? tasks : people).fieldIDs().indexOf(link.sourceFieldID);
        EXPECT_GT(place, previous);
        previous = place;
    }
    // Owner has 3 links, since the second and third task name keys that do not resolve; Parent has
    // 5 and Works on has 5.
    EXPECT_EQ(workbook.recordLinks().size(), 13);
}

// Runs the text step a second time on changed targets, which shows what it takes from a target
// cell and what it leaves alone.
TEST(ZadProjectWorkbookBuilder, linkTextsPreferComputedValuesAndSkipBlankTargets)
{
    const Workbook built = Builder::makeWorkbook(blueprint(R"({"projectName":"P","tables":[
        {"key":"a","name":"A","fields":[{"key":"l","name":"L","type":"linkedRecord","targetTableKey":"b"}]},
        {"key":"b","name":"B","fields":[{"key":"n","name":"N","type":"text"}]}],
      "sampleRecords":[{"key":"x","tableKey":"a","values":{"l":{"linkedRecordKeys":["p","q"]}}},
        {"key":"p","tableKey":"b","values":{"n":" "}},{"key":"q","tableKey":"b","values":{"n":" "}}]})"));
    // A list of its own, so the changes below do not reach the built workbook, whose links are
    // still used.
    QList<SpreadsheetSheet> tables = built.sheets();
    // Both targets blank: a link without text.
    ASSERT_EQ(built.recordLinks().first().targetRecordIDs.size(), 2);
    EXPECT_EQ(text(tables.at(0), 0, 1), "");

    // Row 2 holds p with a computed value that differs from its raw one, and row 3 holds q with a
    // raw value alone. The expected text "Shown, Plain" therefore proves that the computed value
    // wins and that the raw one is the fallback.
    tables[1].mutableCells().insert(CellAddress(2, 1), Cell("raw", QString("Shown")));
    tables[1].mutableCells().insert(CellAddress(3, 1), Cell("Plain"));
    // Changes the given tables in place, so the link cell has to be read from tables after this
    // call.
    Builder::applyLinkedRecordText(tables, built.recordLinks());
    const Cell* cell = tables.at(0).cells().cell(CellAddress(2, 1));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->rawValue, "Shown, Plain");
    EXPECT_EQ(cell->computedValue(), "Shown, Plain");
    EXPECT_EQ(cell->type, CellType::text);
    // The step writes to link cells; the target cells it reads from stay as they were.
    EXPECT_EQ(tables.at(1).rawValue(2, 1), "raw");
}
