/*
 * Checks that field options, file attachments and select cell values survive the trip to JSON and
 * back, and that malformed JSON ends in ModelDecodingError. Values built in code are written with
 * toJson, inspected for their keys, read with fromJson and compared whole; hand-written JSON
 * passes through parseOptions first. Reading is lenient at the top level, where null and unknown
 * members are skipped, and strict in the objects below it.
 */
#include "Model/FieldOptions.h"
#include "Model/FileCellValue.h"
#include "Model/ModelDecodingError.h"
#include "Model/SelectCellValue.h"
#include "Support/TimeStamps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// A syntax error in a literal is reported here. The document would otherwise yield an empty
// object, which reads as valid options with nothing set.
QJsonObject parseOptions(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// Fixed ids, used for tables, fields and options alike, so that the JSON literals below can spell
// the same values in upper or lower case.
const QUuid kTable = QUuid::fromString(QStringLiteral("6E1C41B7-3B0E-4C3B-9D7A-1F2E3D4C5B6A"));
const QUuid kField = QUuid::fromString(QStringLiteral("0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50"));

// The id is random on each call, but the time is fixed and ends in 123 milliseconds, which shows
// whether the fraction of a second survives the JSON.
FileAttachment attachment(const char* name, const char* type)
{
    return FileAttachment(QUuid::createUuid(), QString::fromLatin1(name), QStringLiteral("https://files.example/a"),
        QStringLiteral("a/b"), 2048, QString::fromLatin1(type), TimeStamps::fromMilliseconds(1709632800123));
}

TEST(FieldOptionsTest, EveryMemberRoundTrips)
{
    FieldOptions options;
    options.linkedRecord = LinkedRecordFieldOptions(kTable, std::nullopt, true, kField);
    options.lookup = LookupFieldOptions(kField, std::nullopt);
    options.button = ButtonFieldOptions(ButtonFieldAction::sendEmail, QStringLiteral("Mail"), kField,
        QStringLiteral("sms"), QStringLiteral("Hi {Name}"), QStringLiteral("Body"));
    options.select = SelectFieldOptions({ SelectOption(kField, QStringLiteral("Open"), SelectOptionColorID::plum),
        SelectOption(kTable, QStringLiteral("Done")) });
    options.file = FileFieldOptions(3, QStringList { QStringLiteral("image/png") });
    const QJsonObject json = options.toJson();
    EXPECT_EQ(FieldOptions::fromJson(json), options);
    // Identifiers are written upper case; optional members only when set.
    EXPECT_EQ(
        json["linkedRecord"].toObject()["targetTableID"].toString(), kTable.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_FALSE(json["linkedRecord"].toObject().contains("inverseFieldID"));
    // QJsonObject returns its keys sorted, so these lists check which keys exist and not the order
    // of writing. The second option was given no colour and has no colorID key.
    EXPECT_EQ(json["lookup"].toObject().keys(), QStringList({ "linkedFieldID" }));
    EXPECT_EQ(json["select"].toObject()["options"].toArray()[1].toObject().keys(), QStringList({ "id", "label" }));

    EXPECT_EQ(FieldOptions().toJson(), QJsonObject());
    EXPECT_EQ(FieldOptions::fromJson(QJsonObject()), FieldOptions());
    // A null member counts as absent and an unknown one is ignored, so neither stops the options
    // from loading.
    EXPECT_TRUE(FieldOptions::fromJson(parseOptions(R"({"lookup":null,"unknown":1})")).isEmpty());
}

TEST(FieldOptionsTest, DecodingIsStrictBelowTheOptions)
{
    // Lower-case identifiers read as well.
    const FieldOptions lower = FieldOptions::fromJson(parseOptions(
        R"({"linkedRecord":{"allowsMultiple":false,"targetTableID":"6e1c41b7-3b0e-4c3b-9d7a-1f2e3d4c5b6a"}})"));
    EXPECT_EQ(lower.linkedRecord->targetTableID, kTable);
    // allowsMultiple is the one member a linked record can't do without; an empty object is among
    // the failing cases below.
    const FieldOptions bare = FieldOptions::fromJson(parseOptions(R"({"linkedRecord":{"allowsMultiple":true}})"));
    EXPECT_EQ(bare.linkedRecord, LinkedRecordFieldOptions(std::nullopt, std::nullopt, true, std::nullopt));
    // An empty list of options is valid, while leaving the list out is an error.
    EXPECT_EQ(FieldOptions::fromJson(parseOptions(R"({"select":{"options":[]}})")).select, SelectFieldOptions());
    // Null means no colour, whereas a name that isn't in the palette, such as "red", throws.
    const SelectOption noColour = SelectOption::fromJson(
        parseOptions(R"({"id":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50","label":"A","colorID":null})"));
    EXPECT_FALSE(noColour.colorID.has_value());

    // Nothing is coerced or filled in: 1 is no boolean, "3" is no count, and a missing template is
    // an error even when empty text would do. Names must match in case, so "Gray" and "SendSMS"
    // fail, and ids may not be in braces.
    const char* failing[] = {
        R"({"linkedRecord":{}})",
        R"({"linkedRecord":{"allowsMultiple":1}})",
        R"({"linkedRecord":{"allowsMultiple":true,"targetTableID":"{6E1C41B7-3B0E-4C3B-9D7A-1F2E3D4C5B6A}"}})",
        R"({"select":{}})",
        R"({"select":{"options":[{"id":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50","label":"A","colorID":"red"}]}})",
        R"({"select":{"options":[{"id":"0F5E2A52-8C1B-4C36-9E51-6B7C2D3E4F50","label":"A","colorID":"Gray"}]}})",
        R"({"select":{"options":[{"label":"A"}]}})",
        R"({"button":{"action":"sendSMS","label":"x","smsBodyTemplate":"","emailSubjectTemplate":""}})",
        R"({"button":{"action":"SendSMS","label":"x","smsBodyTemplate":"","emailSubjectTemplate":"","emailBodyTemplate":""}})",
        R"({"file":{"maxAttachments":"3"}})",
        R"({"file":{"allowedContentTypes":[1]}})",
        R"({"lookup":"x"})",
    };
    for (const char* text : failing)
        EXPECT_THROW(FieldOptions::fromJson(parseOptions(text)), ModelDecodingError) << text;
}

TEST(FieldOptionsTest, ColoursInOrder)
{
    const QList<SelectOptionColorID>& all = allSelectOptionColorIDs();
    // Comes first because first() and last() need a list that isn't empty.
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(all.first(), SelectOptionColorID::gray);
    EXPECT_EQ(all.last(), SelectOptionColorID::plum);
    EXPECT_EQ(title(SelectOptionColorID::peach), QStringLiteral("Peach"));
    for (SelectOptionColorID color : all)
        EXPECT_EQ(selectOptionColorIDFromRawValue(rawValue(color)), color);
}

TEST(FieldOptionsTest, AttachmentsAndFileValues)
{
    const FileAttachment pdf = attachment("a.pdf", "application/pdf");
    const QJsonObject json = pdf.toJson();
    // Width and height are not written while unset, which leaves the seven required keys that the
    // loop further down removes in turn.
    EXPECT_EQ(json.size(), 7);
    // Seconds since 2001-01-01, as a number.
    EXPECT_DOUBLE_EQ(json["uploadedAt"].toDouble(), 1709632800.123 - 978307200.0);
    // Reading has to add back the 978307200 seconds between 1970 and 2001: 731325600.123 becomes
    // 1709632800123 milliseconds again.
    const FileAttachment back = FileAttachment::fromJson(json);
    EXPECT_EQ(back, pdf);
    EXPECT_FALSE(back.width.has_value());
    EXPECT_FALSE(back.height.has_value());

    // The content type is matched without regard to case, so this one counts as an image; an empty
    // type does not.
    FileAttachment image = attachment("b.png", "IMAGE/PNG");
    image.width = 640;
    image.height = 480;
    EXPECT_EQ(FileAttachment::fromJson(image.toJson()), image);
    EXPECT_TRUE(image.isImage());
    EXPECT_FALSE(pdf.isImage());
    EXPECT_FALSE(attachment("c", "").isImage());

    EXPECT_EQ(FileCellValue({ pdf, image }).displayText(), QStringLiteral("a.pdf, b.png"));
    EXPECT_EQ(FileCellValue({ pdf }).displayText(), QStringLiteral("a.pdf"));
    EXPECT_EQ(FileCellValue().displayText(), QString());
    const FileCellValue files({ pdf, image });
    EXPECT_EQ(FileCellValue::fromJson(files.toJson()), files);

    for (const char* key : { "id", "filename", "url", "pathname", "size", "contentType", "uploadedAt" }) {
        // A fresh copy in each round, so that exactly one key is missing at a time.
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_THROW(FileAttachment::fromJson(missing), ModelDecodingError) << key;
    }
    // A fractional size is refused and not rounded to 1 or 2.
    QJsonObject fractional = json;
    fractional["size"] = 1.5;
    EXPECT_THROW(FileAttachment::fromJson(fractional), ModelDecodingError);
    EXPECT_THROW(FileCellValue::fromJson(QJsonObject()), ModelDecodingError);
}

TEST(FieldOptionsTest, SelectCellValueKeepsOrder)
{
    // As text the first id sorts after the second (6E against 0F), so sorting the ids while
    // writing or reading would make the comparison fail.
    const SelectCellValue value({ kTable, kField });
    EXPECT_EQ(SelectCellValue::fromJson(value.toJson()), value);
    EXPECT_THROW(SelectCellValue::fromJson(QJsonObject()), ModelDecodingError);
    EXPECT_THROW(SelectCellValue::fromJson(parseOptions(R"({"optionIDs":["nope"]})")), ModelDecodingError);
}

} // namespace
