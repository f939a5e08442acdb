/*
 * Fixes what the code promises about column types: their order, raw names, titles, images,
 * capabilities, value kinds and setup, along with button actions and seeded template names. Most
 * tests walk the full list of an enum and take each value to its raw name or JSON and back. Two
 * tables hold one row per column type, and their length is checked against the full list so that a
 * new type can't slip by. Column types fall back to text on an unknown name, while button actions
 * throw.
 */
#include "Model/ButtonFieldAction.h"
#include "Model/ModelDecodingError.h"
#include "Model/SeededProjectTemplate.h"
#include "Model/SheetColumnType.h"
#include "Model/SheetColumnTypeCapabilities.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <iterator>

using namespace zavovoz;

namespace {

TEST(FieldTypeTest, FifteenTypesInOrderWithPresentation)
{
    const QList<SheetColumnType>& all = allSheetColumnTypes();
    ASSERT_EQ(all.size(), 15);
    EXPECT_EQ(all.first(), SheetColumnType::text);
    EXPECT_EQ(all.last(), SheetColumnType::updatedAt);
    for (SheetColumnType type : all) {
        // Raw values read back exactly and through JSON.
        EXPECT_EQ(sheetColumnTypeFromRawValue(rawValue(type)), type);
        // An unknown name reads as text without an error, so a raw name spelled differently on the
        // two sides shows up only because the result is compared with the type.
        EXPECT_EQ(sheetColumnTypeFromJson(sheetColumnTypeToJson(type)), type);
        // Asked for every type, so one that wrongly answers yes is caught as well as one that
        // wrongly answers no.
        EXPECT_EQ(isTimestamp(type), type == SheetColumnType::createdAt || type == SheetColumnType::updatedAt);
        EXPECT_EQ(isFile(type), type == SheetColumnType::file);
        EXPECT_EQ(presentation(type).title, title(type));
    }
    EXPECT_EQ(rawValue(SheetColumnType::linkedRecord), QStringLiteral("linkedRecord"));
    EXPECT_EQ(title(SheetColumnType::url), QStringLiteral("URL"));
    EXPECT_EQ(presentation(SheetColumnType::singleSelect),
        SheetColumnTypePresentation(
            QStringLiteral("Single select"), QStringLiteral("largecircle.fill.circle"), QStringLiteral("circle")));
    EXPECT_EQ(presentation(SheetColumnType::formula),
        SheetColumnTypePresentation(QStringLiteral("Formula"), QStringLiteral("fx"), QStringLiteral("function")));
    // Without a third argument the fallback image is the main image name, so it is never left
    // empty by omission.
    EXPECT_EQ(SheetColumnTypePresentation(QStringLiteral("X"), QStringLiteral("at")).fallbackSystemImageName,
        QStringLiteral("at"));
}

TEST(FieldTypeTest, EachTypeAllowsWhatItsRowSays)
{
    struct Row {
        SheetColumnType type;
        bool storedFromGrid;
        bool acceptsTypedText;
        bool acceptsPaste;
        bool derived;
    };
    using T = SheetColumnType;
    // One flag can't be worked out from another. A linked record accepts typed text but isn't
    // stored from the grid, a lookup accepts paste but not typing, and a file is stored from the
    // grid but accepts neither.
    const Row rows[] = {
        { T::text, true, true, true, false },
        { T::number, true, true, true, false },
        { T::date, true, true, true, false },
        { T::email, true, true, true, false },
        { T::url, true, true, true, false },
        { T::boolean, true, true, true, false },
        { T::singleSelect, true, true, true, false },
        { T::multiSelect, true, true, true, false },
        { T::formula, true, true, true, false },
        { T::linkedRecord, false, true, true, true },
        { T::lookup, false, false, true, true },
        { T::button, false, false, true, false },
        { T::file, true, false, false, false },
        { T::createdAt, false, false, true, false },
        { T::updatedAt, false, false, true, false },
    };
    // A type added without a row stops the test here. The count alone is compared, so each new row
    // has to name a type that has none yet.
    ASSERT_EQ(std::size(rows), size_t(allSheetColumnTypes().size()));
    for (const Row& row : rows) {
        const SheetColumnTypeCapabilities allows = capabilities(row.type);
        EXPECT_EQ(allows.storedFromGrid, row.storedFromGrid) << rawValue(row.type).toStdString();
        EXPECT_EQ(allows.acceptsTypedText, row.acceptsTypedText) << rawValue(row.type).toStdString();
        EXPECT_EQ(allows.acceptsPaste, row.acceptsPaste) << rawValue(row.type).toStdString();
        EXPECT_EQ(allows.derived, row.derived) << rawValue(row.type).toStdString();
        // A derived text is never a person's, and nothing derived is stored as typed.
        if (allows.derived) {
            // The rule runs one way: button, createdAt and updatedAt aren't stored from the grid
            // either, yet they are not derived.
            EXPECT_FALSE(allows.storedFromGrid) << rawValue(row.type).toStdString();
        }
    }
}

TEST(FieldTypeTest, EachTypeReadsItsValueAndIsSetUpAsItsRowSays)
{
    struct Row {
        SheetColumnType type;
        FieldValueKind kind;
        FieldSetup setup;
        bool recordTime;
    };
    using T = SheetColumnType;
    using K = FieldValueKind;
    using S = FieldSetup;
    // Text is the kind for formula, lookup and file too, which agrees with the parser leaving "42"
    // as text in a formula column. Both select types share one setup, and createdAt and updatedAt
    // read as dates just as the date type does, differing from it in recordTime.
    const Row rows[] = {
        { T::text, K::text, S::none, false },
        { T::number, K::number, S::none, false },
        { T::date, K::date, S::none, false },
        { T::email, K::text, S::none, false },
        { T::url, K::text, S::none, false },
        { T::boolean, K::boolean, S::none, false },
        { T::singleSelect, K::text, S::select, false },
        { T::multiSelect, K::text, S::select, false },
        { T::formula, K::text, S::none, false },
        { T::linkedRecord, K::text, S::link, false },
        { T::lookup, K::text, S::lookup, false },
        { T::button, K::text, S::button, false },
        { T::file, K::text, S::none, false },
        { T::createdAt, K::date, S::none, true },
        { T::updatedAt, K::date, S::none, true },
    };
    // Without this the loop would pass in silence over a type that has no row.
    ASSERT_EQ(std::size(rows), size_t(allSheetColumnTypes().size()));
    for (const Row& row : rows) {
        EXPECT_EQ(valueKind(row.type), row.kind) << rawValue(row.type).toStdString();
        EXPECT_EQ(fieldSetup(row.type), row.setup) << rawValue(row.type).toStdString();
        EXPECT_EQ(capabilities(row.type).recordTime, row.recordTime) << rawValue(row.type).toStdString();
        // The capability and the function answer the same question through two calls, so they have
        // to agree for every type.
        EXPECT_EQ(isTimestamp(row.type), row.recordTime) << rawValue(row.type).toStdString();
    }
}

// The exact lookup gives no value for an unknown name, the lenient one gives text, and reading
// from JSON follows the lenient one. Case matters: "Number" is unknown and ends up as text, not as
// number.
TEST(FieldTypeTest, ExactAndLenientLookup)
{
    const struct {
        const char* text;
        std::optional<SheetColumnType> exact;
        SheetColumnType lenient;
    } cases[] = {
        { "rollup", std::nullopt, SheetColumnType::text },
        { "Number", std::nullopt, SheetColumnType::text },
        { "", std::nullopt, SheetColumnType::text },
        { "singleselect", std::nullopt, SheetColumnType::text },
        { "number", SheetColumnType::number, SheetColumnType::number },
        { "createdAt", SheetColumnType::createdAt, SheetColumnType::createdAt },
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(sheetColumnTypeFromRawValue(text), c.exact) << c.text;
        EXPECT_EQ(sheetColumnTypeFromLenientRawValue(text), c.lenient) << c.text;
        EXPECT_EQ(sheetColumnTypeFromJson(text), c.lenient) << c.text;
    }
    // The leniency is for unknown names and not for other JSON types. A number, null or an object
    // throws, and so does an array even when it holds a valid name.
    for (const QJsonValue& value : { QJsonValue(3), QJsonValue(QJsonValue::Null), QJsonValue(QJsonObject()),
             QJsonValue(QJsonArray { QStringLiteral("text") }) })
        EXPECT_THROW(sheetColumnTypeFromJson(value), ModelDecodingError);
}

TEST(FieldTypeTest, ButtonActionsAreStrict)
{
    // The lists are compared whole, so the order of the actions is fixed along with their number.
    EXPECT_EQ(allButtonFieldActions(),
        QList<ButtonFieldAction>({ ButtonFieldAction::sendSMS, ButtonFieldAction::sendEmail }));
    EXPECT_EQ(title(ButtonFieldAction::sendSMS), QStringLiteral("Send SMS"));
    EXPECT_EQ(title(ButtonFieldAction::sendEmail), QStringLiteral("Send Email"));
    for (ButtonFieldAction action : allButtonFieldActions())
        EXPECT_EQ(buttonFieldActionFromJson(buttonFieldActionToJson(action)), action);
    // Differs from sendSMS in case alone. The raw lookup reports the miss as an empty optional,
    // and the JSON reader turns the same miss into an exception.
    EXPECT_FALSE(buttonFieldActionFromRawValue(u"sendsms").has_value());
    EXPECT_THROW(buttonFieldActionFromJson(QStringLiteral("sendsms")), ModelDecodingError);
    EXPECT_THROW(buttonFieldActionFromJson(QJsonValue(1)), ModelDecodingError);
}

TEST(FieldTypeTest, SeededTemplateIdentifiers)
{
    QStringList raw;
    for (SeededProjectTemplate seededTemplate : allSeededProjectTemplates()) {
        raw.append(rawValue(seededTemplate));
        EXPECT_EQ(seededProjectTemplateFromRawValue(raw.last()), seededTemplate);
    }
    // The names were gathered in list order, so this one comparison covers spelling and order
    // together.
    EXPECT_EQ(raw,
        QStringList({ "content-calendar", "product-roadmap", "inventory-tracking", "marketing-campaign-planner",
            "event-planning", "social-media-calendar" }));
    // The hyphenated form is the one that reads back; the camel-case spelling is not accepted as
    // another name for it.
    EXPECT_FALSE(seededProjectTemplateFromRawValue(u"contentCalendar").has_value());
}

} // namespace
