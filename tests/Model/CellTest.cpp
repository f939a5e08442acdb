/*
 * Checks the cell model: the type inferred from raw text, what counts as blank, and the stored
 * form of cells, AI results and formula errors. A type that is given or stored wins over the
 * inferred one; inference fills in when none is passed. Required members and their types are read
 * strictly, with an error that names the problem, while optional members may be absent or null,
 * and a malformed style still gives a style. Two small helpers supply parsed JSON and one fixed AI
 * result.
 */
#include "Model/Cell.h"
#include "Model/AICellResult.h"
#include "Model/FormulaError.h"
#include "Model/ModelDecodingError.h"
#include "Support/TimeStamps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

// Reports malformed test JSON as a failure of its own, so that a typo cannot pass as the decoding
// error a test is waiting for. It uses EXPECT because ASSERT does not compile in a function that
// returns a value.
QJsonObject parse(const char* text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// Each call builds an equal value, which lets tests compare a decoded result with a fresh one. The
// time ends in half a second to show that fractions survive storage.
AICellResult aiResult()
{
    return AICellResult(QStringLiteral("ab12"), QStringLiteral("Summary"), QStringLiteral("gemma"),
        LocalAIRuntime::llamaCppServer, TimeStamps::fromMilliseconds(1709632800500));
}

TEST(CellTest, InfersTypeFromRawText)
{
    // A formula needs "=" as its very first character, so " =A1" is text, whereas numbers may have
    // space around them. Hexadecimal forms count as numbers. Words for infinity and not-a-number
    // do not, nor does 1e400, which is beyond the range of a double. Separators, currency and
    // percent signs, and digits outside ASCII leave the content as text.
    const struct {
        const char16_t* raw;
        CellType type;
    } cases[] = {
        { u"", CellType::empty },
        { u" ", CellType::text },
        { u"=", CellType::formula },
        { u"=A1+1", CellType::formula },
        { u" =A1", CellType::text },
        { u"3.5", CellType::number },
        { u" 42 \n", CellType::number },
        { u"-1.5e3", CellType::number },
        { u"+5", CellType::number },
        { u"inf", CellType::text },
        { u"NaN", CellType::text },
        { u"Infinity", CellType::text },
        { u"1e400", CellType::text },
        { u"-nan", CellType::text },
        { u"0x10", CellType::number },
        { u"0x1p3", CellType::number },
        { u".5", CellType::number },
        { u"12abc", CellType::text },
        { u"1,5", CellType::text },
        { u"1,000", CellType::text },
        { u"$5", CellType::text },
        { u"5%", CellType::text },
        { u"\u00A012\u2028", CellType::number },
        { u"\u0661", CellType::text },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cell::inferType(c.raw), c.type) << QString::fromUtf16(c.raw).toStdString();

    EXPECT_EQ(Cell(QStringLiteral("12")).type, CellType::number);
    // The explicit type stands even though the raw text would be inferred as a number.
    EXPECT_EQ(Cell(QStringLiteral("12"), std::nullopt, CellType::text).type, CellType::text);
    EXPECT_EQ(Cell::fromRawValue(QStringLiteral("=1")).type, CellType::formula);
    EXPECT_EQ(Cell().type, CellType::empty);
}

TEST(CellTest, BlankIgnoresAttachmentsButNotAIResults)
{
    // Raw and computed text both have to be blank: a tab as the computed value changes nothing,
    // but a visible letter does.
    Cell spaces(QStringLiteral("  "));
    EXPECT_TRUE(spaces.isBlank());
    spaces.setComputedValue(QStringLiteral("\t"));
    EXPECT_TRUE(spaces.isBlank());
    spaces.setComputedValue(QStringLiteral("x"));
    EXPECT_FALSE(spaces.isBlank());

    Cell withResult(QStringLiteral("  "));
    // The raw text is still only spaces, so the AI result alone makes the cell count as filled.
    withResult.setAiResult(aiResult());
    EXPECT_FALSE(withResult.isBlank());

    Cell withFiles;
    withFiles.setAttachments(QList<FileAttachment> { FileAttachment(QUuid::createUuid(), QStringLiteral("a.pdf"), {},
        {}, 1, QStringLiteral("application/pdf"), TimeStamps::now()) });
    // Neither the file nor the style makes an otherwise empty cell count as filled.
    withFiles.setStyle(CellStyle());
    EXPECT_TRUE(withFiles.isBlank());
}

TEST(CellTest, JsonWritesOnlyPresentMembers)
{
    const Cell plain(QStringLiteral("hello"));
    EXPECT_EQ(plain.toJson().keys(), QStringList({ "rawValue", "type" }));
    EXPECT_EQ(plain.toJson()["type"].toString(), QStringLiteral("text"));

    // The type is left open here, so it is inferred as formula from the leading "=".
    Cell full(QStringLiteral("=AI.PROMPT(\"x\", A1)"), QStringLiteral("Summary"), std::nullopt, CellStyle(), aiResult(),
        QList<FileAttachment> { FileAttachment(QUuid::createUuid(), QStringLiteral("a.png"), QStringLiteral("u"),
            QStringLiteral("p"), 10, QStringLiteral("image/png"), TimeStamps::fromMilliseconds(1000), 4, 5) });
    const QJsonObject json = full.toJson();
    EXPECT_EQ(json.keys(), QStringList({ "aiResult", "attachments", "computedValue", "rawValue", "style", "type" }));
    // A default style is written as an empty object and not dropped; otherwise the cell would read
    // back without a style and differ from the one written.
    EXPECT_EQ(json["style"].toObject(), QJsonObject());
    EXPECT_EQ(Cell::fromJson(json), full);
    EXPECT_EQ(qHash(Cell::fromJson(json)), qHash(full));
    EXPECT_NE(Cell::fromJson(json), plain);
    // Having a default style and having no style are different states, and equality tells them
    // apart.
    Cell styled = plain;
    styled.setStyle(CellStyle());
    EXPECT_NE(styled, plain);
}

TEST(CellTest, DecodingIsStrictAboutTypeAndLenientAboutStyle)
{
    // The stored type wins over inference.
    EXPECT_EQ(Cell::fromJson(parse(R"({"rawValue":"12","type":"error"})")).type, CellType::error);
    // A style of the wrong type does not fail the cell; it reads as a style that is present.
    EXPECT_TRUE(Cell::fromJson(parse(R"({"rawValue":"","type":"empty","style":5})")).style().has_value());
    EXPECT_TRUE(Cell::fromJson(parse(R"({"rawValue":"","type":"empty","style":{}})")).style().has_value());
    // Null in an optional member means the same as leaving it out, so the result equals a plain
    // text cell.
    const Cell nulls = Cell::fromJson(parse(
        R"({"rawValue":"a","type":"text","style":null,"computedValue":null,"aiResult":null,"attachments":null})"));
    EXPECT_EQ(nulls, Cell(QStringLiteral("a")));

    // Type names are case-sensitive, and raw text must be a string even for numbers. An optional
    // member that is present must be well formed: an AI result with some of its keys missing fails
    // the whole cell.
    const char* failing[] = {
        R"({"rawValue":"a"})",
        R"({"type":"text"})",
        R"({"rawValue":"a","type":"date"})",
        R"({"rawValue":"a","type":"Text"})",
        R"({"rawValue":1,"type":"number"})",
        R"({"rawValue":"a","type":"text","computedValue":3})",
        R"({"rawValue":"a","type":"text","attachments":{}})",
        R"({"rawValue":"a","type":"text","aiResult":{"sourceHash":"h"}})",
    };
    for (const char* text : failing)
        EXPECT_THROW(Cell::fromJson(parse(text)), ModelDecodingError) << text;
    // The error says what failed and how.
    const struct {
        const char* text;
        ModelDecodingError::Kind kind;
        const char* named;
    } kinds[] = {
        { R"({"rawValue":"a","type":"date"})", ModelDecodingError::Kind::dataCorrupted, "\"date\"" },
        { R"({"type":"text"})", ModelDecodingError::Kind::keyNotFound, "rawValue" },
        { R"({"rawValue":"a","type":7})", ModelDecodingError::Kind::typeMismatch, "type" },
    };
    for (const auto& k : kinds) {
        // EXPECT_THROW would only check the exception type; catching it by hand gives access to
        // its kind and description.
        try {
            Cell::fromJson(parse(k.text));
            // Reached only if decoding returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << k.text;
        } catch (const ModelDecodingError& error) {
            EXPECT_EQ(error.kind(), k.kind) << k.text;
            EXPECT_TRUE(error.description().contains(QLatin1String(k.named))) << error.what();
        }
    }
}

TEST(CellTest, AIResultStoredFormIsStrict)
{
    const QJsonObject json = aiResult().toJson();
    EXPECT_EQ(json.keys(), QStringList({ "generatedAt", "modelID", "output", "runtime", "sourceHash" }));
    EXPECT_EQ(json["runtime"].toString(), QStringLiteral("llamaCppServer"));
    // The stored time counts from 2001-01-01 UTC, so the Unix time shrinks by 978307200 to
    // 731325600.5.
    EXPECT_DOUBLE_EQ(json["generatedAt"].toDouble(), 1709632800.5 - 978307200.0);
    EXPECT_EQ(AICellResult::fromJson(json), aiResult());

    for (const char* key : { "sourceHash", "output", "modelID", "runtime", "generatedAt" }) {
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_THROW(AICellResult::fromJson(missing), ModelDecodingError) << key;
    }
    QJsonObject capitalised = json;
    // Only the first letter differs from the accepted spelling below, so it is the case that is
    // refused.
    capitalised["runtime"] = QStringLiteral("FoundationModels");
    EXPECT_THROW(AICellResult::fromJson(capitalised), ModelDecodingError);
    capitalised["runtime"] = QStringLiteral("foundationModels");
    EXPECT_EQ(AICellResult::fromJson(capitalised).runtime(), LocalAIRuntime::foundationModels);
}

TEST(CellTest, FormulaErrorTexts)
{
    // The order must match allKinds(), because the loop pairs the two lists by position and checks
    // the conversion in both directions.
    const QStringList texts = { "#PARSE", "#CIRC", "#DIV/0", "#UNSUPPORTED", "#TYPE", "#FIELD", "#ROLLUP", "#VALUE" };
    ASSERT_EQ(FormulaError::allKinds().size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const FormulaError::Kind kind = FormulaError::allKinds()[i];
        EXPECT_EQ(FormulaError::displayText(kind), texts[i]);
        EXPECT_EQ(FormulaError::kindFromDisplayText(texts[i]), kind);
        EXPECT_EQ(FormulaError(kind).description(), texts[i]);
    }
    // Unknown texts that begin with "#" are read as a parse error, and a wrong case is enough to
    // be unknown. Without the "#" the text is no error at all.
    EXPECT_EQ(FormulaError::kindFromDisplayText(u"#div/0"), FormulaError::Kind::parse);
    EXPECT_EQ(FormulaError::kindFromDisplayText(u"#N/A"), FormulaError::Kind::parse);
    EXPECT_FALSE(FormulaError::kindFromDisplayText(u"DIV/0").has_value());
    EXPECT_FALSE(FormulaError::kindFromDisplayText(u"").has_value());
    // Thrown as a FormulaError but expected as a ZavovozError, so the shared base class must be
    // enough to catch it.
    EXPECT_THROW(throw FormulaError(FormulaError::Kind::divideByZero), ZavovozError);
}

} // namespace
