#include "Model/ModelDecodingError.h"
#include "Model/SelectCellText.h"
#include "Model/SelectCellValue.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Schema/ProjectSchema.h"
#include "Persistence/Stored/CellTextConversions.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/StoredColumnForms.h"
#include "Persistence/Stored/StoredModelDisplaySource.h"
#include "Persistence/Stored/StoredViewOptions.h"
#include "Persistence/Stored/StoredViewRules.h"
#include "Persistence/Stored/TypedCellColumns.h"
#include "Support/UuidText.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

qint64 localMidnight(int year, int month, int day)
{
    return QDate(year, month, day).startOfDay(Qt::LocalTime).toMSecsSinceEpoch();
}

QUuid id(int n) { return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

} // namespace

TEST(CellTextConversions, DateRangesOfTheDayPatternsAndInstants)
{
    const DateMillisecondRange march5 { localMidnight(2024, 3, 5), localMidnight(2024, 3, 6) };
    EXPECT_EQ(CellTextConversions::dateMillisecondRange(u"2024-03-05"), march5);
    EXPECT_EQ(CellTextConversions::dateMillisecondRange(u"3/5/2024"), march5);
    EXPECT_EQ(CellTextConversions::dateMillisecondRange(u"5.3.2024"), march5);
    EXPECT_EQ(CellTextConversions::dateMillisecondRange(u"5/3/2024")->start, localMidnight(2024, 5, 3));
    const qint64 instant = QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC).toMSecsSinceEpoch();
    EXPECT_EQ(CellTextConversions::dateMillisecondRange(u"2024-03-05T14:30:00Z"),
        (DateMillisecondRange { instant, instant + 1000 }));
    for (const char16_t* none : { u"", u"tomorrow", u"2024-13-45", u" 2024-03-05" })
        EXPECT_EQ(CellTextConversions::dateMillisecondRange(none), std::nullopt);
}

TEST(CellTextConversions, SelectLabelsAndOptionIdentifiers)
{
    EXPECT_EQ(SelectCellText::selectLabels(u"Red, Blue", SheetColumnType::singleSelect), QStringList { "Red" });
    EXPECT_EQ(
        SelectCellText::selectLabels(u"Red, Blue", SheetColumnType::multiSelect), (QStringList { "Red", "Blue" }));
    EXPECT_EQ(SelectCellText::selectLabels(u",Red", SheetColumnType::singleSelect), QStringList { "Red" });
    EXPECT_EQ(SelectCellText::selectLabels(u",Red", SheetColumnType::multiSelect), QStringList { "Red" });
    EXPECT_EQ(SelectCellText::selectLabels(QString::fromUtf8("red, RED, R\xc3\xa9"
                                                             "d"),
                  SheetColumnType::multiSelect),
        QStringList { "red" });

    const QList<SelectOption> options = { SelectOption(id(1), "Red"), SelectOption(id(2), "Blue") };
    EXPECT_EQ(SelectCellText::selectOptionIDs(u"blue, green, BLUE , red", SheetColumnType::multiSelect, options),
        (QList<QUuid> { id(2), id(1) }));
}

TEST(TypedCellColumns, OneRuleForEveryFieldType)
{
    auto derive = [](const Cell& cell, SheetColumnType type, std::optional<FieldOptions> options = std::nullopt) {
        return TypedCellColumns::typedCellColumns(cell, type, options);
    };
    const TypedCellColumns thousand = derive(Cell("1e3"), SheetColumnType::number);
    EXPECT_EQ(thousand.typedNumber, 1000.0);
    EXPECT_EQ(thousand.typedText, QString("1e3"));
    const TypedCellColumns kilos = derive(Cell("12 kg"), SheetColumnType::number);
    EXPECT_EQ(kilos.typedText, QString("12 kg"));
    EXPECT_EQ(kilos.typedNumber, std::nullopt);
    EXPECT_EQ(derive(Cell("1,5"), SheetColumnType::number).typedNumber, std::nullopt);
    EXPECT_EQ(derive(Cell(" 2024-03-05 "), SheetColumnType::date).typedDateMs, localMidnight(2024, 3, 5));
    EXPECT_EQ(derive(Cell("Yes"), SheetColumnType::boolean).typedBool, true);
    EXPECT_EQ(derive(Cell("  "), SheetColumnType::text), TypedCellColumns {});
    EXPECT_EQ(derive(Cell("Ann"), SheetColumnType::linkedRecord), TypedCellColumns {});

    // Computed text feeds the scalar columns; the select value comes from the raw text.
    FieldOptions selectOptions;
    selectOptions.select = SelectFieldOptions({ SelectOption(id(1), "Red"), SelectOption(id(2), "Blue") });
    const TypedCellColumns select
        = derive(Cell("Blue", QString("Shown")), SheetColumnType::singleSelect, selectOptions);
    EXPECT_EQ(select.typedText, QString("Shown"));
    EXPECT_EQ(select.typedValueJSON, QString("{\"optionIDs\":[\"00000000-0000-0000-0000-000000000002\"]}"));
    EXPECT_EQ(derive(Cell("Green"), SheetColumnType::multiSelect, selectOptions).typedValueJSON,
        QString("{\"optionIDs\":[]}"));

    Cell file("report.pdf");
    file.setAttachments(QList<FileAttachment> {});
    EXPECT_EQ(derive(file, SheetColumnType::file).typedValueJSON, std::nullopt);
    file.setAttachments(QList<FileAttachment> { FileAttachment(id(9), "report.pdf", "https://files/x", "x", 10,
        "application/pdf", QDateTime::fromSecsSinceEpoch(0, Qt::UTC)) });
    EXPECT_TRUE(derive(file, SheetColumnType::file).typedValueJSON->startsWith("{\"attachments\":[{"));
}

namespace {

class StoredRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProjectRepository::applyConnectionPragmas(connection);
        ProjectSchema::migrateProjectSchema(connection);
        connection.executeScript(
            "INSERT INTO app_tables(id, name, created_at, updated_at) VALUES ('00000000-0000-0000-0000-000000000001', "
            "'T', 0, 0);"
            "INSERT INTO fields(id, table_id, name, field_type, order_index, options_json, created_at, updated_at) "
            "VALUES"
            " ('00000000-0000-0000-0000-000000000011', '00000000-0000-0000-0000-000000000001', 'Old', 'rollup', 1, "
            "NULL, 0, 0),"
            " ('00000000-0000-0000-0000-000000000012', '00000000-0000-0000-0000-000000000001', 'Cased', 'Text', 2, "
            "'{}', 0, 0);"
            "INSERT INTO records(id, table_id, created_at, updated_at) VALUES ('00000000-0000-0000-0000-000000000021', "
            "'00000000-0000-0000-0000-000000000001', 1500, 2500);"
            "INSERT INTO cells(id, table_id, record_id, field_id, raw_value, computed_value, created_at, updated_at) "
            "VALUES"
            " ('00000000-0000-0000-0000-000000000031', '00000000-0000-0000-0000-000000000001',"
            "  '00000000-0000-0000-0000-000000000021', '00000000-0000-0000-0000-000000000011', NULL, NULL, 0, 0);"
            "INSERT INTO table_views(id, table_id, name, is_default, created_at, updated_at) VALUES"
            " ('00000000-0000-0000-0000-000000000041', '00000000-0000-0000-0000-000000000001', 'All', 2, 0, 0);");
    }

    zavovoz::testing::TemporaryFolder folder;
    SqliteConnection connection = SqliteConnection::open(folder.filePath("rows.db"));
};

} // namespace

TEST_F(StoredRows, RowReadersApplyTheColumnRules)
{
    const std::optional<StoredField> rollup = StoredColumnForms::loadStoredField(id(11), connection);
    ASSERT_TRUE(rollup);
    EXPECT_EQ(rollup->type, SheetColumnType::text);
    EXPECT_EQ(rollup->optionsJSON, std::nullopt);
    EXPECT_EQ(StoredColumnForms::loadStoredField(id(12), connection)->type, SheetColumnType::text);
    EXPECT_EQ(StoredColumnForms::loadStoredField(id(99), connection), std::nullopt);

    connection.queryFirst("SELECT id, table_id, record_id, field_id, raw_value, typed_value_json, computed_value, "
                          "ai_result_json, error_value, version FROM cells",
        {}, [](const SqliteRow& row) {
            const StoredCell cell = StoredCell::fromRow(row);
            EXPECT_EQ(cell.rawValue, "");
            EXPECT_EQ(cell.computedValue, std::nullopt);
            EXPECT_EQ(cell.version, 1);
        });
    connection.queryFirst("SELECT id, table_id, name, view_type, order_index, filters_json, sorts_json, "
                          "hidden_field_ids_json, field_order_json, field_widths_json, options_json, search_text, "
                          "frozen_column_count, row_density, is_default, created_at, updated_at FROM table_views",
        {}, [](const SqliteRow& row) {
            const StoredTableView view = StoredTableView::fromRow(row);
            EXPECT_TRUE(view.isDefault);
            EXPECT_EQ(view.viewType, "grid");
            EXPECT_EQ(view.rowDensity, 1.0);
        });

    connection.executeScript("UPDATE fields SET id = 'not-a-uuid' WHERE name = 'Cased'");
    try {
        connection.query("SELECT id, table_id, name, field_type, order_index, width, options_json FROM fields", {},
            [](const SqliteRow& row) { StoredField::fromRow(row); });
        FAIL();
    } catch (const ProjectRepositoryError& error) {
        EXPECT_EQ(error.kind(), ProjectRepositoryError::Kind::projectNotFound);
    }
}

TEST(StoredColumnForms, ViewOptionsFallBackAndNeverFail)
{
    const StoredViewOptions defaults;
    EXPECT_TRUE(defaults.gallery.showsFieldNames);
    EXPECT_EQ(StoredViewOptions::viewOptions(std::nullopt), defaults);
    EXPECT_EQ(StoredViewOptions::viewOptions(QString("{}")), defaults);
    EXPECT_EQ(StoredViewOptions::viewOptions(QString("not json")), defaults);

    const QString group = UuidText::format(id(5));
    const StoredViewOptions bareKanban
        = StoredViewOptions::viewOptions("{\"groupFieldID\":\"" + group + "\",\"visibleFieldIDs\":[]}");
    EXPECT_EQ(bareKanban.kanban.groupFieldID, id(5));
    EXPECT_EQ(bareKanban.gallery, defaults.gallery);

    const StoredViewOptions galleryOnly = StoredViewOptions::viewOptions(
        "{\"gallery\":{\"coverFieldID\":\"" + group + "\",\"visibleFieldIDs\":[],\"showsFieldNames\":false}}");
    EXPECT_EQ(galleryOnly.gallery.coverFieldID, id(5));
    EXPECT_FALSE(galleryOnly.gallery.showsFieldNames);
    EXPECT_EQ(galleryOnly.kanban, defaults.kanban);

    StoredViewOptions written = galleryOnly;
    EXPECT_EQ(StoredViewOptions::viewOptions(TypedCellColumns::encodeJSONText(written.toJson())), written);
}

TEST(StoredColumnForms, RuleArraysDecodeWholeOrNotAtAll)
{
    const QList<StoredFilter> filters = { StoredFilter { id(1), id(2), ViewFilterOperation::contains, "x" } };
    EXPECT_EQ(StoredViewRules::decodeFilters(StoredViewRules::encodeFilters(filters)), filters);
    EXPECT_TRUE(StoredViewRules::decodeFilters(std::nullopt).isEmpty());
    const QString missingValue = "[{\"id\":\"" + UuidText::format(id(1)) + "\",\"fieldID\":\"" + UuidText::format(id(2))
        + "\",\"operation\":\"equals\",\"value\":\"a\"},{\"id\":\"" + UuidText::format(id(3)) + "\",\"fieldID\":\""
        + UuidText::format(id(2)) + "\",\"operation\":\"equals\"}]";
    EXPECT_THROW(StoredViewRules::decodeFilters(missingValue), ModelDecodingError);
    EXPECT_THROW(StoredViewRules::decodeSorts(QString("[{\"id\":\"x\"}]")), ModelDecodingError);
    const QList<StoredFieldWidth> widths = { StoredFieldWidth { id(2), 144.5 } };
    EXPECT_EQ(StoredViewRules::decodeFieldWidths(StoredViewRules::encodeFieldWidths(widths)), widths);
}

TEST(StoredColumnForms, SelectTextShowsKnownLabelsInStoredOrder)
{
    FieldOptions options;
    options.select = SelectFieldOptions({ SelectOption(id(1), "A"), SelectOption(id(2), "B") });
    StoredField field;
    field.type = SheetColumnType::multiSelect;
    field.optionsJSON = TypedCellColumns::encodeJSONText(options.toJson());
    StoredCell cell;
    cell.rawValue = QStringLiteral("raw");
    cell.typedValueJSON = TypedCellColumns::encodeJSONText(SelectCellValue({ id(2), id(1), id(7) }).toJson());
    EXPECT_EQ(StoredColumnForms::selectText(cell, field), "B, A");
    cell.typedValueJSON = TypedCellColumns::encodeJSONText(SelectCellValue({ id(7) }).toJson());
    EXPECT_EQ(StoredColumnForms::selectText(cell, field), "raw");
    cell.typedValueJSON = "broken";
    EXPECT_EQ(StoredColumnForms::selectText(cell, field), "raw");
    field.type = SheetColumnType::text;
    EXPECT_EQ(StoredColumnForms::selectText(cell, field), "raw");
    EXPECT_THROW(StoredColumnForms::decodeFieldOptions(QString("{\"select\":5}")), ModelDecodingError);
    EXPECT_TRUE(StoredColumnForms::decodeFieldOptions(std::nullopt).isEmpty());
}

namespace {

StoredRecord record(int n, const QUuid& table, double order)
{
    StoredRecord r;
    r.id = id(n);
    r.tableID = table;
    r.orderIndex = order;
    r.createdAt = QDateTime::fromMSecsSinceEpoch(1500, Qt::UTC);
    return r;
}

StoredRecordLink link(int n, int source, int target, double order, std::optional<QUuid> inverse = std::nullopt)
{
    return StoredRecordLink { id(n), id(100), id(source), id(target), inverse, order, {}, {} };
}

} // namespace

TEST(StoredProjectModel, LinkedRecordsFollowLinkAndRecordOrder)
{
    StoredTable people { id(1), "People", 0, std::nullopt, {}, {}, {} };
    StoredField linkField { id(100), id(1), "Friends", SheetColumnType::linkedRecord, 1, std::nullopt, std::nullopt };
    StoredField nameField { id(101), id(1), "Name", SheetColumnType::text, 0, std::nullopt, std::nullopt };
    StoredField created { id(102), id(1), "Created", SheetColumnType::createdAt, 0, std::nullopt, std::nullopt };
    people.fields = { linkField, nameField, created };
    people.records = { record(10, id(1), 0), record(11, id(1), 5), record(12, id(1), 7), record(13, id(1), 3),
        record(14, id(1), 1) };
    StoredCell name;
    name.fieldID = id(101);
    name.rawValue = QStringLiteral("Ann");
    name.computedValue = "Ann!";
    people.records[1].cellsByFieldID.insert(id(101), name);
    StoredTable empty { id(2), "Empty", 1, std::nullopt, {}, { record(20, id(2), 0) }, {} };

    // Order indexes 1, 0, 0 to records of order 5, 7, 3; an inverse link from record 14.
    const StoredProjectModel model({ people, empty },
        { link(50, 10, 11, 1), link(51, 10, 12, 0), link(52, 10, 13, 0), link(53, 14, 10, 0, id(100)),
            link(54, 10, 99, 0) });
    EXPECT_EQ(model.orderedTargetIDs(id(10), id(100)), (QList<QUuid> { id(13), id(12), id(11), id(14) }));
    EXPECT_TRUE(model.orderedTargetIDs(id(99), id(100)).isEmpty());
    EXPECT_EQ(model.firstFieldByTableID.value(id(1)).id, id(101));

    const StoredModelDisplaySource source(model);
    EXPECT_EQ(source.linkedRecordIDs(id(10), id(100)), model.orderedTargetIDs(id(10), id(100)));
    EXPECT_EQ(source.primaryFieldID(id(11)), id(101));
    EXPECT_EQ(source.primaryFieldID(id(20)), std::nullopt);
    EXPECT_EQ(source.displayValue(id(11), id(101)), "Ann!");
    EXPECT_EQ(source.displayValue(id(12), id(101)), "");
    EXPECT_EQ(source.displayValue(id(11), id(102)), "1970-01-01T00:00:01Z");
    EXPECT_EQ(source.displayValue(id(20), id(102)), "");
    EXPECT_EQ(source.columnType(id(100)), SheetColumnType::linkedRecord);
    EXPECT_EQ(source.columnType(id(999)), std::nullopt);
    EXPECT_EQ(source.linkedRecordOptions(id(100)), std::nullopt);
}
