// The JSON form of change operations, how reading them fails, and the size measure a patch
// save is judged by.

#include "Cloud/CloudJson.h"
#include "CloudChangeFixture.h"
#include "Store/Cloud/ZavovozCloudChangeOp.h"
#include "Support/UuidText.h"

#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

namespace zavovoz {
namespace {

using testing::fixedID;

QJsonObject parsedObject(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

QString upper(const QUuid& id) { return UuidText::format(id); }

TEST(CloudChangeOps, EveryKindWritesItsKeysAndReadsBackEqual)
{
    const QUuid table = fixedID(1, 1), record = fixedID(2, 1), field = fixedID(3, 1);
    Cell cell(QStringLiteral("42"), QStringLiteral("42.0"));
    FieldOptions options;
    options.file = FileFieldOptions(3, std::nullopt);
    const SheetView view = testing::fixedView(1, QStringLiteral("Board"));
    const struct {
        ZavovozCloudChangeOp op;
        const char* kind;
        QStringList payloadKeys;
    } cases[] = {
        { ZavovozCloudCellBatchWrite { table, { { record, field, cell } } }, "setCells", { "cells", "tableID" } },
        { ZavovozCloudCellBatchClear { table, { { record, field } } }, "clearCells", { "cells", "tableID" } },
        { ZavovozCloudRecordAppend { table, 3, { record }, 5 }, "appendRecords",
            { "baseRecordCount", "recordIDs", "rowCountHint", "tableID" } },
        { ZavovozCloudFieldUpsert { table, field, SheetColumnType::file, 120.5, options, cell }, "upsertField",
            { "columnType", "fieldID", "headerCell", "options", "tableID", "width" } },
        { ZavovozCloudViewUpsert { table, view, view.id }, "upsertView", { "activeViewID", "tableID", "view" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QJsonObject json = c.op.toJson();
        EXPECT_EQ(json.keys(), (QStringList { "op", "payload" }));
        EXPECT_EQ(json.value("op").toString(), QLatin1String(c.kind));
        EXPECT_EQ(json.value("payload").toObject().keys(), c.payloadKeys);
        EXPECT_EQ(json.value("payload").toObject().value("tableID").toString(), upper(table));
        EXPECT_EQ(ZavovozCloudChangeOp::fromJson(json), c.op);
    }
}

TEST(CloudChangeOps, UnknownKindFailsWithItsTextBeforeThePayloadIsRead)
{
    for (const char* text : { "SetCells", "deleteTable", "" }) {
        QJsonObject json = ZavovozCloudChangeOp(ZavovozCloudCellBatchClear { fixedID(1, 1), {} }).toJson();
        json.insert("op", QString::fromLatin1(text));
        try {
            ZavovozCloudChangeOp::fromJson(json);
            ADD_FAILURE() << text;
        } catch (const ZavovozCloudChangeReplayError& error) {
            EXPECT_EQ(error, ZavovozCloudChangeReplayError::unsupportedOp(QString::fromLatin1(text)));
            EXPECT_TRUE(error.needsNewerVersion());
        }
    }
    // Without a payload at all, the kind still decides first.
    EXPECT_THROW(
        ZavovozCloudChangeOp::fromJson(parsedObject(R"({"op":"mergeTables"})")), ZavovozCloudChangeReplayError);
}

TEST(CloudChangeOps, MalformedOperationFailsTheWholeList)
{
    const QString table = upper(fixedID(1, 1)), id = upper(fixedID(2, 1));
    const QString good = QStringLiteral(R"({"op":"clearCells","payload":{"tableID":"%1","cells":[]}})").arg(table);
    const QStringList bad = {
        QStringLiteral(R"({"op":"setCells"})"),
        QStringLiteral(R"({"op":"setCells","payload":{"tableID":"%1"}})").arg(table),
        QStringLiteral(
            R"({"op":"setCells","payload":{"tableID":"%1","cells":[{"recordID":"%2","fieldID":"%2","cell":{"type":"text"}}]}})")
            .arg(table, id),
        QStringLiteral(
            R"({"op":"appendRecords","payload":{"tableID":"%1","baseRecordCount":"3","recordIDs":[],"rowCountHint":4}})")
            .arg(table),
        QStringLiteral(R"({"op":"upsertField","payload":{"tableID":"%1","fieldID":null}})").arg(table),
        QStringLiteral(R"({"op":"upsertView","payload":{"tableID":"lower-%1"}})").arg(table),
    };
    for (const QString& text : bad) {
        SCOPED_TRACE(text.toStdString());
        const QList<QJsonObject> list
            = { QJsonDocument::fromJson(good.toUtf8()).object(), QJsonDocument::fromJson(text.toUtf8()).object() };
        EXPECT_THROW(changeOpsFromJson(list), cloud::CloudDecodingError);
    }
}

TEST(CloudChangeOps, OptionalMembersReadAbsentFromMissingOrNullAndExtraKeysAreIgnored)
{
    const QString table = upper(fixedID(1, 1)), field = upper(fixedID(3, 1));
    const auto minimal = ZavovozCloudChangeOp::fromJson(QJsonDocument::fromJson(
        QStringLiteral(
            R"({"op":"upsertField","extra":1,"payload":{"tableID":"%1","fieldID":"%2","width":null,"note":"x"}})")
            .arg(table, field)
            .toUtf8())
                                                            .object());
    EXPECT_EQ(minimal, ZavovozCloudChangeOp(ZavovozCloudFieldUpsert { fixedID(1, 1), fixedID(3, 1), {}, {}, {}, {} }));
    EXPECT_EQ(minimal.toJson().value("payload").toObject().keys(), (QStringList { "fieldID", "tableID" }));

    const SheetView view = testing::fixedView(2, QStringLiteral("Grid"));
    QJsonObject withNull = ZavovozCloudChangeOp(ZavovozCloudViewUpsert { fixedID(1, 1), view, {} }).toJson();
    QJsonObject payload = withNull.value("payload").toObject();
    EXPECT_FALSE(payload.contains("activeViewID"));
    payload.insert("activeViewID", QJsonValue::Null);
    withNull.insert("payload", payload);
    EXPECT_EQ(ZavovozCloudChangeOp::fromJson(withNull),
        ZavovozCloudChangeOp(ZavovozCloudViewUpsert { fixedID(1, 1), view, {} }));

    // An unknown column type reads as text, as everywhere else.
    const auto typed = ZavovozCloudChangeOp::fromJson(QJsonDocument::fromJson(
        QStringLiteral(R"({"op":"upsertField","payload":{"tableID":"%1","fieldID":"%2","columnType":"rollup"}})")
            .arg(table, field)
            .toUtf8())
                                                          .object());
    EXPECT_EQ(std::get<ZavovozCloudFieldUpsert>(typed.payload()).columnType, SheetColumnType::text);
}

TEST(CloudChangeOps, ByteCountIsTheCompactJsonLength)
{
    EXPECT_EQ(encodedByteCount({}), 2);
    const QUuid table = fixedID(0xab, 0xcdef), record = fixedID(0xba, 1), field = fixedID(0xfe, 2);
    const ZavovozCloudChangeOps clear = { ZavovozCloudCellBatchClear { table, { { record, field } } } };
    const QString expected = QStringLiteral(
        R"([{"op":"clearCells","payload":{"tableID":"%1","cells":[{"recordID":"%2","fieldID":"%3"}]}}])")
                                 .arg(upper(table), upper(record), upper(field));
    EXPECT_EQ(encodedByteCount(clear), expected.toUtf8().size());
    EXPECT_EQ(encodedByteCount(clear), 193);

    // A width without a JSON form has no size, so the save takes a snapshot.
    const ZavovozCloudChangeOps infinite
        = { ZavovozCloudFieldUpsert { table, field, {}, std::numeric_limits<double>::infinity(), {}, {} } };
    EXPECT_EQ(encodedByteCount(infinite), std::nullopt);
}

TEST(CloudChangeOps, ShapesTakeCountsAndTheHeaderFlagAndTheLaterOfTwoTablesWithOneID)
{
    SpreadsheetSheet first = testing::smallTable(0, 3, 2, true);
    SpreadsheetSheet twin = testing::smallTable(0, 5, 4, false);
    const SpreadsheetSheet other = testing::smallTable(1, 1, 1, false);
    const auto shapes = tableShapes(testing::workbookOf({ first, other, twin }));
    EXPECT_EQ(shapes.size(), 2);
    EXPECT_EQ(shapes.value(first.id()), (ZavovozCloudTableShape { 5, 4, false }));
    EXPECT_EQ(shapes.value(other.id()), (ZavovozCloudTableShape { 1, 1, false }));
}

} // namespace
} // namespace zavovoz
