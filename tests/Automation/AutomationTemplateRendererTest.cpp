/*
 * Checks how templates with double-brace tokens are filled from a table row, the current date,
 * earlier step outputs and a webhook payload. The fixture holds one small table and one run
 * context, which the tests render against and copy before changing outputs. Field values go in
 * first and may bring date tokens with them, but output tokens count only where the template
 * itself wrote them. The other tests cover the parsed form of a template, the listing of
 * references, and the token builders, whose text the parsers must read back.
 */
#include "Automation/AutomationTemplateRenderer.h"
#include "Automation/AutomationJSONSelectionError.h"
#include "Automation/AutomationTemplateRenderError.h"
#include "Model/SpreadsheetSheet.h"
#include "Support/UuidText.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

using namespace zavovoz;

namespace {

using S = AutomationJSONPathSegment;
using Kind = AutomationJSONSelectionError::Kind;

// Dereferences the parse result unchecked, so it must be given well-formed identifiers.
QUuid uuid(const char* text) { return *UuidText::parse(QString::fromLatin1(text)); }

// The step whose output the fixture sets. The next one has no output until a test gives it one,
// and the last matches no column of the table; it also serves as a step without output.
const QUuid kStep = uuid("11111111-2222-4333-8444-555555555555");
const QUuid kOtherStep = uuid("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
const QUuid kForeignField = uuid("99999999-8888-4777-8666-555555555555");

// Leaves the token open, so the caller supplies the key and the closing braces, either in the
// argument or by appending them after a path.
QString step(const char* rest = "")
{
    return QStringLiteral("{{action:") + UuidText::format(kStep) + QLatin1String(rest);
}

AutomationJSONPath rendererPath(std::initializer_list<S> segments) { return AutomationJSONPath(QList<S>(segments)); }

// Reads the real clock because render takes no moment, unlike renderToday, which can be given a
// fixed one.
QString today(qint64 offset)
{
    return QLocale::c().toString(QDate::currentDate().addDays(offset), QStringLiteral("yyyy-MM-dd"));
}

class TemplateRenderer : public ::testing::Test {
protected:
    TemplateRenderer()
    {
        table.setUsesHeaderRow(true);
        name = table.fieldIDs().at(0);
        amount = table.fieldIDs().at(1);
        note = table.fieldIDs().at(2);
        // Addresses are row then column, both counted from 1, while the field list counts from 0:
        // the field at index 2 is column 3.
        table.mutableCells().insert(CellAddress(1, 1), Cell(QStringLiteral("Name")));
        table.mutableCells().insert(CellAddress(2, 1), Cell(QStringLiteral("Ada")));
        // A formula with its result. Templates must show the result, 2, and not the formula text.
        table.mutableCells().insert(CellAddress(2, 2), Cell(QStringLiteral("=1+1"), QStringLiteral("2")));
        // A distinctive value, so that output leaking into a request through a cell or payload is
        // plain in a failed comparison.
        context.setOutput(QStringLiteral("secret-token"), kStep);
        // The keys are out of order and one value holds a slash, so that the sorting and escaping
        // done when an object is selected can be seen.
        context.setTriggerOutput(QStringLiteral("{\"data\":5,\"user\":{\"z\":\"a/b\",\"a\":[1,2.5]}}"),
            AutomationTriggerOutputSource::webhookPayload);
    }

    // Fills column 3 of row 2, which is empty until then. A later call replaces the value, which
    // the loops over several notes rely on.
    void setNote(const QString& text) { table.mutableCells().insert(CellAddress(2, 3), Cell(text)); }
    QString field(const QUuid& id) const { return AutomationTemplateRenderer::fieldToken(id); }

    AutomationTemplateRenderer renderer;
    SpreadsheetSheet table;
    QUuid name, amount, note;
    AutomationRunContext context;
};

TEST_F(TemplateRenderer, DateStage)
{
    // A fixed moment keeps the expected dates constant: 30 days before March 9 is February 7, and
    // 300 days after it is January 3 of the next year.
    const QDateTime now(QDate(2026, 3, 9), QTime(12, 0));
    const std::pair<const char*, const char*> rows[] = {
        { "{{today}}|{{today+0}}|{{today-0}}", "2026-03-09|2026-03-09|2026-03-09" },
        { "due {{today+1}}, was {{today-30}}", "due 2026-03-10, was 2026-02-07" },
        { "{{today+300}} {{today+9999}} {{today-9999}}", "2027-01-03 2053-07-24 1998-10-23" },
        { "{{today+12345}} {{today+}} {{Today}} {{ today }} {{today*1}}",
            "{{today+12345}} {{today+}} {{Today}} {{ today }} {{today*1}}" },
        { "{{today+\u0663}}", "2026-03-09" }, // a digit of another script matches but does not read
        { "{{today{{today}}}}", "{{today2026-03-09}}" },
    };
    // At most four digits are read as an offset, so today+12345 stays as written, as do a missing
    // number, another letter case and inner spaces. In the nested row the inner token is replaced
    // and the result is not scanned again.
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(renderer.renderToday(QString::fromUtf8(text), now), QString::fromUtf8(expected)) << text;
    const QString plain = QStringLiteral("no date {{todays}} here {{field:x}}");
    EXPECT_EQ(renderer.renderToday(plain, now), plain);
}

TEST_F(TemplateRenderer, FieldStageAndReferences)
{
    // Thirty-six dashes have the length of an identifier but do not parse as one. The field stage
    // still takes this for a token and puts in nothing.
    const QString dashes = QStringLiteral("{{field:------------------------------------}}");
    const QString text = field(name) + u'|' + field(amount) + u'|' + field(note) + u'|' + field(kForeignField) + u'|'
        + dashes + u'|' + field(name).toLower() + u'|' + field(name);
    // The empty places are, in order, the unset note, the field without a column and the dashes.
    // The lower-case token still finds its column.
    EXPECT_EQ(renderer.renderFields(text, table, 2), QStringLiteral("Ada|2||||Ada|Ada"));
    EXPECT_EQ(renderer.renderFields(field(name), table, 0), QStringLiteral("Name")); // raised to row 1
    // A row beyond the data gives empty values, not an error.
    EXPECT_EQ(renderer.renderFields(field(name) + field(amount), table, 500), QString());
    // Each identifier is listed once, in order of first appearance. The dashes are left out, but a
    // field the table lacks is kept, since the listing does not look at a table.
    EXPECT_EQ(renderer.fieldReferences(text), (QList<QUuid> { name, amount, note, kForeignField }));
    EXPECT_EQ(renderer.render(dashes, table, 2, context), QString());
    // A broken opening, a short identifier, one cut off at the end: left as written, and a
    // token right after a broken opening still counts.
    const QString id = UuidText::format(name);
    const QString broken = QStringLiteral("{{field:") + field(name) + QStringLiteral("|{{field:") + id.left(35)
        + QStringLiteral("}}|") + field(amount) + field(name) + QStringLiteral("|{{field:") + id + u'}';
    EXPECT_EQ(renderer.renderFields(broken, table, 2),
        QStringLiteral("{{field:Ada|{{field:") + id.left(35) + QStringLiteral("}}|2Ada|{{field:") + id + u'}');
}

// Text put in by a stage is never scanned again, except a cell value for date tokens: a cell
// value or a payload cannot pull a step's output into a request.
TEST_F(TemplateRenderer, InsertedTextIsNotScannedForTokens)
{
    // A complete, valid token for the step that has output, so it would yield the secret if it
    // were scanned after being put in.
    const QString stolen = step(":response}}");
    const std::pair<QString, QString> notes[] = {
        { QStringLiteral("on {{today}}"), QStringLiteral("on ") + today(0) },
        { QStringLiteral("x ") + stolen, QStringLiteral("x ") + stolen },
        { QStringLiteral("{{trigger:webhook:payload}}"), QStringLiteral("{{trigger:webhook:payload}}") },
        { field(name), field(name) },
        { QStringLiteral("{{action:"), QStringLiteral("{{action:") },
    };
    for (const auto& [value, expected] : notes) {
        setNote(value);
        EXPECT_EQ(renderer.render(field(note), table, 2, context), expected) << value.toStdString();
    }
    // A cell value cannot complete a token that the template starts.
    setNote(UuidText::format(kStep));
    // The result reads as a complete token and still stays as text. Output tokens must therefore
    // be recognised from the template's own text; searching the text after the cells are filled in
    // would expose the step's output.
    EXPECT_EQ(
        renderer.render(QStringLiteral("{{action:") + field(note) + QStringLiteral(":response}}"), table, 2, context),
        QStringLiteral("{{action:") + UuidText::format(kStep) + QStringLiteral(":response}}"));

    // Works on a copy so the fixture's context keeps its own payload. Payload and step output here
    // each carry tokens of other stages, and both must come through unchanged.
    AutomationRunContext hostile = context;
    hostile.setTriggerOutput(
        stolen + QStringLiteral(" {{today}} ") + field(name), AutomationTriggerOutputSource::webhookPayload);
    hostile.setOutput(QStringLiteral("{{today}}{{trigger:webhook:payload}}"), kOtherStep);
    const QString text = QStringLiteral("{{trigger:webhook:payload}}|{{action:") + UuidText::format(kOtherStep)
        + QStringLiteral(":response}}|") + stolen;
    EXPECT_EQ(renderer.render(text, table, 2, hostile),
        hostile.triggerOutput(AutomationTriggerOutputSource::webhookPayload).value()
            + QStringLiteral("|{{today}}{{trigger:webhook:payload}}|secret-token"));
    // The payload contains a field token, yet nothing is refused: the check for field references
    // looks at the template and not at inserted text.
    EXPECT_EQ(renderer.renderWithoutRecord(text, hostile), renderer.render(text, table, 2, hostile));
}

// A template parsed once renders, for any record, what its text renders: field tokens alone
// by the parsed form, and whatever holds a token of a later stage by the stages in turn.
TEST_F(TemplateRenderer, AParsedTemplateRendersWhatItsTextRenders)
{
    const QString id = UuidText::format(name);
    // Used below with an unreadable path, which counts as no path. The missing output then renders
    // as empty text and does not throw, so both forms can be compared.
    const QString missing = QStringLiteral("{{action:") + UuidText::format(kForeignField);
    // The checks after the loop pick rows 2 and 4 by position, so new rows belong at the end.
    const QString templates[] = {
        QString(),
        QStringLiteral("plain"),
        field(name) + u'|' + field(amount) + u'|' + field(note) + u'|' + field(kForeignField) + u'|'
            + QStringLiteral("{{field:------------------------------------}}|") + field(name).toLower(),
        QStringLiteral("{{field:") + field(name) + QStringLiteral("|{{field:") + id.left(35) + QStringLiteral("}}|")
            + field(amount) + field(name) + QStringLiteral("|{{field:") + id + u'}',
        QStringLiteral("due {{today+1}} for ") + field(name),
        field(note) + QStringLiteral(" from {{trigger:webhook:payload}}"),
        QStringLiteral("{{action:") + field(note) + QStringLiteral(":response}} ") + step(":response}}"),
        missing + QStringLiteral(":response:json:AAAA}}") + field(name),
    };
    // The second value makes even a template of field tokens alone produce a date token, which the
    // parsed form must still fill in. The third completes the broken action token of one template
    // and must not bring it to life.
    const QString notes[]
        = { QStringLiteral("quiet"), QStringLiteral("on {{today}}"), UuidText::format(kStep), step(":response}}") };
    for (const QString& text : templates) {
        const AutomationFieldTemplate parsed = AutomationTemplateRenderer::parseFields(text);
        for (const QString& value : notes) {
            setNote(value);
            // Row 0 is raised to the header row, 2 holds the data and 500 lies past it.
            for (const qint64 row : { 0, 2, 500 }) {
                SCOPED_TRACE((text + u' ' + value + u' ' + QString::number(row)).toStdString());
                EXPECT_EQ(renderer.render(parsed, table, row, context), renderer.render(text, table, row, context));
            }
        }
    }
    // Field tokens alone leave the flag off, while the date token in row 4 sets it and so sends
    // rendering through the stages.
    EXPECT_FALSE(AutomationTemplateRenderer::parseFields(templates[2]).mayHoldOtherTokens);
    EXPECT_TRUE(AutomationTemplateRenderer::parseFields(templates[4]).mayHoldOtherTokens);
}

struct OutputCase {
    const char* name;
    QString text;
    QString expected; // the text, or the error message
    // Empty by default, so rows that render normally can leave it out; a value means that
    // rendering must throw this kind.
    std::optional<Kind> error = std::nullopt;
};

TEST_F(TemplateRenderer, StepOutputAndWebhookStages)
{
    const QString data = *rendererPath({ S::key(QStringLiteral("data")) }).encodedToken();
    const QString user = *rendererPath({ S::key(QStringLiteral("user")) }).encodedToken();
    // Hides the fixture's field identifier of the same name within this test. Array indexes count
    // from 0, so the path leads to the second item, whose name is Bo.
    const QString name = *rendererPath({ S::key(QStringLiteral("items")), S::index(1), S::key(QStringLiteral("name")) })
                              .encodedToken();
    AutomationRunContext run = context;
    // A step result in the text form of an HTTP response. A JSON path applies to what follows the
    // body line, so the status and header above it must not stop the selection.
    run.setOutput(
        QStringLiteral("Status: 200\nContent-Type: application/json\n\nBody:\n{\"items\":[{},{\"name\":\"Bo\"}]}"),
        kOtherStep);
    const QString other = QStringLiteral("{{action:") + UuidText::format(kOtherStep);
    const QString missing = QStringLiteral("{{action:") + UuidText::format(kForeignField);
    // A missing output is empty when taken whole but an error when a path selects from it. An
    // unreadable path falls back to the whole output, and an unknown key leaves the token as
    // written.
    const OutputCase cases[] = {
        { "wholeOutput", step(":response}}"), QStringLiteral("secret-token") },
        { "lowerCaseIdentifier", step(":response}}").toLower(), QStringLiteral("secret-token") },
        { "otherKeyStays", step(":body}}"), step(":body}}") },
        { "nonUuidStays", QStringLiteral("{{action:------------------------------------:response}}"),
            QStringLiteral("{{action:------------------------------------:response}}") },
        { "missingOutputIsEmpty", missing + QStringLiteral(":response}}"), QString() },
        { "missingOutputWithPathFails", missing + QStringLiteral(":response:json:") + data + QStringLiteral("}}"),
            QStringLiteral("Selected JSON value is not available: data"), Kind::missingValue },
        { "unreadablePathIsWholeOutput", step(":response:json:AAAA}}"), QStringLiteral("secret-token") },
        { "pathIntoHttpBody", other + QStringLiteral(":response:json:") + name + QStringLiteral("}}"),
            QStringLiteral("Bo") },
        { "pathOverTextFails", step(":response:json:") + data + QStringLiteral("}}"),
            QStringLiteral("Previous action result is not JSON"), Kind::noJSON },
        { "payloadWhole", QStringLiteral("{{trigger:webhook:payload}}"),
            run.triggerOutput(AutomationTriggerOutputSource::webhookPayload).value() },
        { "payloadMember", QStringLiteral("{{trigger:webhook:payload:json:") + data + QStringLiteral("}}"),
            QStringLiteral("5") },
        { "payloadObjectSorted", QStringLiteral("{{trigger:webhook:payload:json:") + user + QStringLiteral("}}"),
            QStringLiteral("{\"a\":[1,2.5],\"z\":\"a\\/b\"}") },
        { "payloadAndStepTogether",
            QStringLiteral("n={{trigger:webhook:payload:json:") + data + QStringLiteral("}}&t=") + step(":response}}"),
            QStringLiteral("n=5&t=secret-token") },
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.error) {
            EXPECT_EQ(renderer.render(c.text, table, 2, run), c.expected);
            // Holds because no row contains a field token, so both ways of rendering must agree.
            EXPECT_EQ(renderer.renderWithoutRecord(c.text, run), c.expected);
            continue;
        }
        try {
            renderer.render(c.text, table, 2, run);
            // Without this a call that wrongly succeeds would pass, as the checks on the error run
            // only in the handler.
            ADD_FAILURE() << "no error";
        } catch (const AutomationJSONSelectionError& error) {
            EXPECT_EQ(error.kind(), *c.error);
            EXPECT_EQ(error.description(), c.expected);
        }
        // The same text that just threw gives an empty string here, with no partly rendered text.
        EXPECT_EQ(renderer.renderOrEmpty(c.text, table, 2, run), QString());
    }

    // A missing payload follows the rule for a missing step output: the whole token becomes empty,
    // and a path into it throws.
    AutomationRunContext empty;
    EXPECT_EQ(renderer.renderWebhookPayload(QStringLiteral("[{{trigger:webhook:payload}}]"), empty.triggerOutputs),
        QStringLiteral("[]"));
    EXPECT_THROW(
        renderer.renderWebhookPayload(
            QStringLiteral("{{trigger:webhook:payload:json:") + data + QStringLiteral("}}"), empty.triggerOutputs),
        AutomationJSONSelectionError);
}

TEST_F(TemplateRenderer, WithoutRecordRefusesFieldReferences)
{
    const QString dashes = QStringLiteral("{{field:------------------------------------}}");
    // The dashes stay as written here, while rendering with a record removes them. Date tokens
    // need no record and are still filled in.
    EXPECT_EQ(renderer.renderWithoutRecord(dashes + QStringLiteral(" {{today+1}}"), context), dashes + u' ' + today(1));
    // One field has a column and the other has none; both are refused, as there is no table to
    // look them up in.
    for (const QUuid& id : { name, kForeignField }) {
        try {
            renderer.renderWithoutRecord(QStringLiteral("x ") + field(id), context);
            ADD_FAILURE() << "no error";
        } catch (const AutomationTemplateRenderError& error) {
            EXPECT_EQ(error.kind(), AutomationTemplateRenderError::Kind::triggerRecordFieldsUnavailable);
            EXPECT_EQ(error.description(), QStringLiteral("Trigger record fields are not available"));
        }
    }
}

TEST_F(TemplateRenderer, OutputReferencesAndSingleTokens)
{
    const AutomationJSONPath data = rendererPath({ S::key(QStringLiteral("data")) });
    const QString dataToken = *data.encodedToken();
    // Repeats tokens on purpose and mixes in one with an unreadable path and one whose identifier
    // does not parse, to show what the listings merge and what they drop.
    const QString text = step(":response}}") + step(":response:json:") + dataToken + QStringLiteral("}}")
        + step(":response}}") + step(":body}}") + step(":response:json:AAAA}}")
        + QStringLiteral("{{action:------------------------------------:response}}{{trigger:webhook:payload}}")
        + QStringLiteral("{{trigger:webhook:payload:json:") + dataToken
        + QStringLiteral("}}{{trigger:webhook:payload}}");

    const auto reference = [](const QUuid& id, const char* key, std::optional<AutomationJSONPath> jsonPath) {
        AutomationStepOutputReference r;
        r.actionID = id;
        r.rawKey = QString::fromLatin1(key);
        // An unknown key such as body keeps its raw text and leaves the typed key at its default,
        // so the reference is still reported.
        if (r.rawKey == u"response")
            r.key = AutomationStepOutputKey::response;
        r.jsonPath = std::move(jsonPath);
        return r;
    };
    // An unreadable rendererPath reads as none, so that token equals the first.
    EXPECT_EQ(renderer.stepOutputReferences(text),
        (QList<AutomationStepOutputReference> { reference(kStep, "response", std::nullopt),
            reference(kStep, "response", data), reference(kStep, "body", std::nullopt) }));
    const QList<AutomationTriggerOutputReference> triggers = renderer.triggerOutputReferences(text);
    // Three payload tokens give two references, because the last repeats the first. The assertion
    // stops the test here, since the lines below index into the list.
    ASSERT_EQ(triggers.size(), 2);
    EXPECT_EQ(triggers[0].source, AutomationTriggerOutputSource::webhookPayload);
    // The raw source is this name and not the colon-separated form written in the token.
    EXPECT_EQ(triggers[0].rawSource, QStringLiteral("webhookPayload"));
    EXPECT_FALSE(triggers[0].jsonPath);
    EXPECT_EQ(triggers[1].jsonPath, data);

    EXPECT_EQ(renderer.stepOutputReference(step(":body}}")), reference(kStep, "body", std::nullopt));
    // Reading a single token needs the text to be exactly that token: a trailing space, a leading
    // letter or a second token gives no reference.
    EXPECT_FALSE(renderer.stepOutputReference(step(":response}} ")));
    EXPECT_FALSE(
        renderer.stepOutputReference(QStringLiteral("{{action:------------------------------------:response}}")));
    EXPECT_TRUE(renderer.triggerOutputReference(QStringLiteral("{{trigger:webhook:payload}}")));
    EXPECT_FALSE(
        renderer.triggerOutputReference(QStringLiteral("{{trigger:webhook:payload}}{{trigger:webhook:payload}}")));
    EXPECT_FALSE(renderer.triggerOutputReference(QStringLiteral("x{{trigger:webhook:payload}}")));
}

TEST(TemplateTokens, BuildersWriteWhatTheParsersRead)
{
    const AutomationTemplateRenderer renderer;
    const AutomationJSONPath data = rendererPath({ S::key(QStringLiteral("data")) });
    // Builders write identifiers in upper case, though the parsers accept either case.
    EXPECT_EQ(AutomationTemplateRenderer::fieldToken(kOtherStep),
        QStringLiteral("{{field:AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE}}"));
    EXPECT_EQ(AutomationTemplateRenderer::stepOutputToken(kOtherStep),
        QStringLiteral("{{action:AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE:response}}"));
    // A path without segments selects the whole output, so it must give the same token as no path,
    // without a JSON suffix.
    EXPECT_EQ(AutomationTemplateRenderer::stepOutputToken(kOtherStep, AutomationJSONPath()),
        AutomationTemplateRenderer::stepOutputToken(kOtherStep));
    // The encoded path is spelled out, not built with encodedToken, so a change of encoding shows
    // here even if writer and reader change together.
    EXPECT_EQ(AutomationTemplateRenderer::stepOutputToken(kOtherStep, data),
        QStringLiteral("{{action:AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE:response:json:"
                       "eyJzZWdtZW50cyI6W3sia2luZCI6ImtleSIsInZhbHVlIjoiZGF0YSJ9XX0}}"));
    EXPECT_EQ(AutomationTemplateRenderer::webhookPayloadToken(), QStringLiteral("{{trigger:webhook:payload}}"));
    EXPECT_EQ(AutomationTemplateRenderer::webhookPayloadToken(AutomationJSONPath()),
        QStringLiteral("{{trigger:webhook:payload}}"));
    EXPECT_EQ(renderer.triggerOutputReference(AutomationTemplateRenderer::webhookPayloadToken(data))->jsonPath, data);
    EXPECT_EQ(
        renderer.stepOutputReference(AutomationTemplateRenderer::stepOutputToken(kOtherStep, data))->jsonPath, data);

    // Zero is written without sign or number. The smallest value has no positive counterpart in 64
    // bits, so negating it to print the digits after a minus sign would overflow.
    const std::pair<qint64, const char*> offsets[] = { { 0, "{{today}}" }, { 7, "{{today+7}}" },
        { -30, "{{today-30}}" }, { std::numeric_limits<qint64>::min(), "{{today-9223372036854775808}}" } };
    for (const auto& [offset, token] : offsets)
        EXPECT_EQ(AutomationTemplateRenderer::todayToken(offset), QString::fromLatin1(token));
}

} // namespace
