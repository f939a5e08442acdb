// The template's tokens as the editor sees them: the split into text runs and tokens with their
// titles or "Missing variable", the round trip template → document with chips → template for
// every token kind and the text around and between, the chip's size, and the two pure rules the
// editor decides with (the suggestion context and the option signature).
#include "Automation/AutomationTemplateRenderer.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTokenAttachment.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace zavovoz::testing {
namespace {

class TemplateTokensTest : public ::testing::Test {
protected:
    TemplateTokensTest()
    {
        sources.fieldOptions = { { name, QStringLiteral("Name"), SheetColumnType::text },
            { email, QStringLiteral("Email"), SheetColumnType::email } };
        sources.triggerOutputOptions = { { AutomationTriggerOutputSource::webhookPayload, QString() } };
        AutomationActionOutputOption update;
        update.actionID = updateStep;
        update.actionIndex = 1;
        update.actionKind = AutomationActionKind::updateField;
        update.actionTitle = QStringLiteral("Update field");
        AutomationActionOutputOption http = update;
        http.actionID = httpStep;
        http.actionIndex = 2;
        http.actionKind = AutomationActionKind::httpRequest;
        sources.actionOutputOptions = { update, http };
    }

    QString field(const QUuid& id) const { return AutomationTemplateRenderer::fieldToken(id); }
    QString step(const QUuid& id, const std::optional<AutomationJSONPath>& path = {}) const
    {
        return AutomationTemplateRenderer::stepOutputToken(id, path);
    }
    // The template as the editor holds it: every token a chip.
    QString roundTrip(const QString& storage) const
    {
        QTextDocument document;
        AutomationTemplateChipHandler::install(&document);
        QTextCursor cursor(&document);
        insertAttributedTemplate(cursor, storage, sources);
        return storageTemplate(document);
    }

    const QUuid name = QUuid::createUuid();
    const QUuid email = QUuid::createUuid();
    const QUuid updateStep = QUuid::createUuid();
    const QUuid httpStep = QUuid::createUuid();
    const AutomationJSONPath itemsPath { { AutomationJSONPathSegment::key(QStringLiteral("items")),
        AutomationJSONPathSegment::firstItem() } };
    AutomationTemplateTokenSources sources;
};

TEST_F(TemplateTokensTest, EachTokenKindGetsItsTitleOrIsMissing)
{
    const QString payloadWithPath = AutomationTemplateRenderer::webhookPayloadToken(itemsPath);
    struct Case {
        const char* name;
        QString token;
        std::optional<QString> title;
    };
    const QList<Case> cases = {
        { "field", field(email), QStringLiteral("Email") },
        { "field of another table", field(QUuid::createUuid()), std::nullopt },
        { "field id in lower case", QStringLiteral("{{field:") + UuidText::format(name).toLower() + u"}}"_qs,
            std::nullopt },
        { "payload", QStringLiteral("{{trigger:webhook:payload}}"), QStringLiteral("Webhook payload") },
        { "payload part", payloadWithPath, QStringLiteral("Webhook payload > items > First result") },
        { "payload with a path that does not decode", QStringLiteral("{{trigger:webhook:payload:json:xyz}}"),
            QStringLiteral("Webhook payload") },
        { "update step", step(updateStep), QStringLiteral("Updated value") },
        { "update step part", step(updateStep, itemsPath), QStringLiteral("Updated value > items > First result") },
        { "step id in lower case",
            QStringLiteral("{{action:") + UuidText::format(httpStep).toLower() + u":response}}"_qs,
            QStringLiteral("HTTP response") },
        { "other output key", QStringLiteral("{{action:") + UuidText::format(httpStep) + u":body}}"_qs, std::nullopt },
        { "step not before this one", step(QUuid::createUuid()), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AutomationTemplateTokenDescriptor::titleFor(c.token, sources), c.title);
        const QList<AutomationTemplateSegment> segments = parseTemplateTokens(c.token, sources);
        ASSERT_EQ(segments.size(), 1);
        ASSERT_TRUE(segments.first().isToken());
        EXPECT_EQ(segments.first().token->storageToken, c.token);
        EXPECT_EQ(segments.first().token->isMissing, !c.title.has_value());
        EXPECT_EQ(segments.first().token->title, c.title.value_or(QStringLiteral("Missing variable")));
    }

    // The payload needs a trigger output to resolve.
    sources.triggerOutputOptions.clear();
    EXPECT_EQ(AutomationTemplateTokenDescriptor::titleFor(QStringLiteral("{{trigger:webhook:payload}}"), sources),
        std::nullopt);
}

TEST_F(TemplateTokensTest, SplittingKeepsEveryCharacterInItsRun)
{
    const QString lookalikes = QStringLiteral("{{today+1}} {{field:1234}} {x} {{");
    const QList<AutomationTemplateSegment> segments
        = parseTemplateTokens(u"Dear "_qs + field(name) + field(email) + u", see\n"_qs + lookalikes, sources);
    ASSERT_EQ(segments.size(), 4);
    EXPECT_EQ(segments.at(0), (AutomationTemplateSegment { QStringLiteral("Dear "), std::nullopt }));
    EXPECT_EQ(segments.at(1).token->title, QStringLiteral("Name"));
    EXPECT_EQ(segments.at(2).token->title, QStringLiteral("Email"));
    EXPECT_EQ(segments.at(3).text, u", see\n"_qs + lookalikes);

    EXPECT_TRUE(parseTemplateTokens(QString(), sources).isEmpty());
    EXPECT_EQ(parseTemplateTokens(lookalikes, sources), (QList<AutomationTemplateSegment> { { lookalikes, {} } }));
}

TEST_F(TemplateTokensTest, TemplatesComeBackUnchangedFromTheDocument)
{
    const QString missing = field(QUuid::createUuid());
    const QString payload = AutomationTemplateRenderer::webhookPayloadToken(itemsPath);
    const QList<QString> templates = {
        QString(),
        QStringLiteral("plain text only"),
        field(name),
        u"Hello "_qs + field(name) + u", your mail "_qs + field(email) + u"."_qs,
        field(name) + field(name) + field(email),
        u"Payload: "_qs + QStringLiteral("{{trigger:webhook:payload}}") + u" part "_qs + payload,
        step(updateStep) + u" then "_qs + step(httpStep, itemsPath),
        u"gone: "_qs + missing + u" and "_qs + QStringLiteral("{{action:") + UuidText::format(httpStep) + u":body}}"_qs,
        u"line one\n"_qs + field(name) + u"\n\nline three\n"_qs,
        u"\n"_qs + field(email) + u"\n"_qs,
        QStringLiteral("a\r\nb"),
        QStringLiteral("a\rb"),
        QStringLiteral("a\u2029b"),
        u"one\r\n"_qs + field(name) + u"\rtwo\u2029\n\r\r\n\n\rthree\r"_qs,
        u"\r\n"_qs + field(email) + u"\r\n\r\n"_qs,
        QStringLiteral("frame marks \uFDD0 and \uFDD1 and a soft\u2028break"),
        u"emoji 😀 "_qs + field(name) + u" 𝄞 and   spaces\t tab"_qs,
        QStringLiteral("{{today}} {{today-3}} {not a token}"),
        QString(QChar::ObjectReplacementCharacter) + u" pasted object character"_qs,
    };
    for (const QString& storage : templates) {
        SCOPED_TRACE(storage.toStdString());
        EXPECT_EQ(roundTrip(storage), storage);
    }
}

TEST_F(TemplateTokensTest, EveryTokenIsOneChipAndAChipWithoutATokenGivesNothing)
{
    QTextDocument document;
    AutomationTemplateChipHandler::install(&document);
    QTextCursor cursor(&document);
    insertAttributedTemplate(cursor, u"a"_qs + field(name) + field(QUuid::createUuid()) + u"b"_qs, sources);
    EXPECT_EQ(document.toRawText(), u"a\uFFFC\uFFFCb"_qs);

    QTextCursor second(&document);
    second.setPosition(3);
    const auto chip = AutomationTemplateTokenAttachment::from(second.charFormat());
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->isMissing());
    EXPECT_EQ(chip->title(), QStringLiteral("Missing variable"));
    EXPECT_EQ(chip->accessibilityDescription(), QStringLiteral("Missing value"));
    EXPECT_EQ(AutomationTemplateTokenAttachment(field(name), QStringLiteral("Name"), false).accessibilityDescription(),
        QStringLiteral("Value Name"));

    // A part of the text: from inside the first run through the first chip.
    EXPECT_EQ(storageTemplate(document, 0, 2), u"a"_qs + field(name));

    // A chip format that lost its token (pasted from elsewhere) converts to nothing.
    QTextCharFormat bare;
    bare.setObjectType(AutomationTemplateTokenAttachment::objectType);
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertText(QString(QChar::ObjectReplacementCharacter), bare);
    EXPECT_TRUE(storageTemplate(document).endsWith(u"b"_qs));
}

TEST_F(TemplateTokensTest, ChipsAreFortyFourToTwoHundredThirtyEightWide)
{
    const QFontMetricsF metrics(AutomationTemplateTokenAttachment::labelFont());
    const QString medium = QStringLiteral("Customer email address");
    const qreal mediumWidth = std::ceil(metrics.horizontalAdvance(medium));
    ASSERT_GT(mediumWidth + 18, 44);
    ASSERT_LE(mediumWidth, 220);
    EXPECT_EQ(AutomationTemplateTokenAttachment::chipSize(QStringLiteral("Id")), QSizeF(44, 24));
    EXPECT_EQ(AutomationTemplateTokenAttachment::chipSize(medium), QSizeF(mediumWidth + 18, 24));
    EXPECT_EQ(AutomationTemplateTokenAttachment::chipSize(QString(80, u'W')), QSizeF(238, 24));
}

TEST_F(TemplateTokensTest, SuggestionsNeedABraceBeforeTheCaretWithNothingClosingIt)
{
    using Context = AutomationTemplateSuggestionContext;
    struct Case {
        const char* text;
        int start;
        int end;
        std::optional<Context> context;
    };
    const QList<Case> cases = {
        { "Hi {", 4, 4, Context { 3, 1, QString() } }, { "Hi {na", 6, 6, Context { 3, 3, QStringLiteral("na") } },
        { "{a} {b", 6, 6, Context { 4, 2, QStringLiteral("b") } },
        { "Hi {na", 3, 3, std::nullopt }, // the caret before the brace
        { "Hi {na", 4, 6, std::nullopt }, // a selection
        { "{na}", 4, 4, std::nullopt }, { "{na\nme", 6, 6, std::nullopt },
        { "{\xEF\xBF\xBC", 2, 2, std::nullopt }, // a chip between
        { "no brace", 8, 8, std::nullopt }, { "{", 5, 5, std::nullopt }, // beyond the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AutomationTemplateTextEditor::templateSuggestionContext(QString::fromUtf8(c.text), c.start, c.end),
            c.context);
    }
}

TEST_F(TemplateTokensTest, TheSignatureFollowsNamesKindsPositionsAndSamples)
{
    const QString before = AutomationTemplateTextEditor::optionsSignature(sources);
    EXPECT_EQ(before.count(u'#'), 2);
    QList<AutomationTemplateTokenSources> changed(4, sources);
    changed[0].fieldOptions[0].name = QStringLiteral("Full name");
    changed[1].actionOutputOptions[1].actionKind = AutomationActionKind::useAI;
    changed[2].actionOutputOptions[1].actionIndex = 3;
    changed[3].triggerOutputOptions[0].sampleValue = QStringLiteral("{\"a\":1}");
    for (const AutomationTemplateTokenSources& other : changed)
        EXPECT_NE(AutomationTemplateTextEditor::optionsSignature(other), before);
    EXPECT_EQ(AutomationTemplateTextEditor::optionsSignature(sources), before);
}

} // namespace
} // namespace zavovoz::testing
