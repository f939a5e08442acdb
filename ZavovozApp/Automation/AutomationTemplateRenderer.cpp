/*
 * Renders templates by passing a list of text pieces through four stages: record fields, dates,
 * webhook payload, step outputs. Each piece carries its origin, which decides whether a later
 * stage may scan it, so a token that arrives inside a payload or a step output stays plain text
 * and is not rendered in turn. Pieces are scanned one by one, so a token cannot form across the
 * seam between two of them. A template parsed beforehand takes a shorter path that joins literals
 * and field values, and falls back to the stages when another token may be present. The remaining
 * methods list the references in a text or build tokens that the same patterns read back.
 */
#include "Automation/AutomationTemplateRenderer.h"

#include "Automation/AutomationJSONSelectionError.h"
#include "Automation/AutomationJSONSelector.h"
#include "Automation/AutomationTemplateRenderError.h"
#include "Model/SpreadsheetSheet.h"
#include "Support/UuidText.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace zavovoz {

namespace {

// The token grammar. Each pattern is compiled once, inside its thread-safe static
// initialisation, and only matched afterwards, which is safe from any thread. \d is
// Unicode-aware, as in the grammar's dialect: digits of other scripts match but do not
// read as a number.
QRegularExpression compiled(
    const QString& pattern, QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
{
    QRegularExpression expression(pattern, options);
    expression.optimize();
    return expression;
}

// Accepts any 36 hex digits and hyphens, which is looser than an identifier: 36 hyphens match too.
// Callers therefore still have to handle an id that does not parse.
const QString fieldPatternText = QStringLiteral(R"(\{\{field:([0-9A-Fa-f-]{36})\}\})");
const QString stepOutputPatternText
    = QStringLiteral(R"(\{\{action:([0-9A-Fa-f-]{36}):([A-Za-z0-9_-]+)(?::json:([A-Za-z0-9_-]+))?\}\})");
const QString webhookPayloadPatternText
    = QStringLiteral(R"(\{\{trigger:webhook:payload(?::json:([A-Za-z0-9_-]+))?\}\})");

const QRegularExpression& fieldPattern()
{
    static const QRegularExpression pattern = compiled(fieldPatternText);
    return pattern;
}

const QRegularExpression& stepOutputPattern()
{
    static const QRegularExpression pattern = compiled(stepOutputPatternText);
    return pattern;
}

const QRegularExpression& webhookPayloadPattern()
{
    static const QRegularExpression pattern = compiled(webhookPayloadPatternText);
    return pattern;
}

const QRegularExpression& todayPattern()
{
    // The sign and the digits come together or not at all, with at most four digits: {{today+7}}
    // matches, while {{today+}} and {{today+12345}} do not and stay as written.
    static const QRegularExpression pattern = compiled(
        QStringLiteral(R"(\{\{today(?:([+-])(\d{1,4}))?\}\})"), QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// The literal text every match of a token pattern starts with: a text without it holds no
// such token and is not handed to the expression, which costs far more than the search.
QLatin1String tokenStart(const QRegularExpression& pattern)
{
    // Patterns are told apart by address, which works because each function above returns a
    // reference to its one static object. A copy of a pattern, or the combined one of
    // valueTokenPattern, gets only the general opening at the end.
    if (&pattern == &fieldPattern())
        return QLatin1String("{{field:");
    if (&pattern == &stepOutputPattern())
        return QLatin1String("{{action:");
    if (&pattern == &webhookPayloadPattern())
        return QLatin1String("{{trigger:webhook:payload");
    if (&pattern == &todayPattern())
        return QLatin1String("{{today");
    return QLatin1String("{{");
}

// Where a piece of the text being rendered came from. Only the template's own text is
// scanned for tokens; a cell value is scanned for date tokens too.
enum class Origin { templateText, fieldValue, inserted };

struct Piece {
    QString text;
    Origin origin;
};

using Pieces = QList<Piece>;
// The replacement of one match; none leaves the match as written.
using Replace = std::function<std::optional<QString>(const QRegularExpressionMatch&)>;

// One stage: every match in the pieces it may scan, replaced from the last to the first
// (so that the error of a later token is the one reported, as with in-place
// replacement), each replacement becoming a piece of `inserted` origin.
Pieces runStage(const Pieces& pieces, const QRegularExpression& pattern, bool scanFieldValues, Origin inserted,
    const Replace& replace)
{
    // Kept in order of piece and then of position in it; the rebuilding loop below walks this list
    // once and relies on that order.
    struct Found {
        qsizetype piece;
        QRegularExpressionMatch match;
        std::optional<QString> replacement;
    };
    QList<Found> found;
    const QLatin1String start = tokenStart(pattern);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Origin origin = pieces[i].origin;
        if ((origin == Origin::templateText || (scanFieldValues && origin == Origin::fieldValue))
            && pieces[i].text.contains(start)) {
            for (auto it = pattern.globalMatch(pieces[i].text); it.hasNext();)
                found.append({ i, it.next(), std::nullopt });
        }
    }
    if (found.isEmpty())
        return pieces;
    for (qsizetype i = found.size() - 1; i >= 0; --i)
        found[i].replacement = replace(found[i].match);

    // Rebuilds the list around the replacements. For "a{{today}}b" the match runs from 1 to 10:
    // "a" is copied with its origin, the replacement follows as its own piece, and "b" is copied
    // from 10 on.
    Pieces out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        qsizetype copied = 0;
        for (; next < found.size() && found[next].piece == i; ++next) {
            const Found& f = found[next];
            // `copied` stays where it is, so the text of a token left as written goes out with the
            // literal text around it and keeps its origin.
            if (!f.replacement)
                continue;
            if (f.match.capturedStart() > copied)
                out.append({ piece.text.mid(copied, f.match.capturedStart() - copied), piece.origin });
            out.append({ *f.replacement, inserted });
            copied = f.match.capturedEnd();
        }
        // A match is never empty, so 0 means that nothing in this piece was replaced and it can
        // pass on whole.
        if (copied == 0)
            out.append(piece);
        else if (copied < piece.text.size())
            out.append({ piece.text.mid(copied), piece.origin });
    }
    return out;
}

QString joined(const Pieces& pieces)
{
    QString text;
    for (const Piece& piece : pieces)
        text += piece.text;
    return text;
}

Pieces templatePieces(QStringView text) { return { { text.toString(), Origin::templateText } }; }

// A token without the json suffix gives no path, which selected() takes as a request for the whole
// value.
std::optional<AutomationJSONPath> pathOfToken(const QRegularExpressionMatch& match, int group)
{
    if (!match.hasCaptured(group))
        return std::nullopt;
    return AutomationJSONPath::fromToken(match.capturedView(group));
}

// None when the id does not parse. A key other than the response key is kept only as raw text with
// `key` unset; stepStage leaves such a token as written, while the reference lists still report
// it.
std::optional<AutomationStepOutputReference> stepReference(const QRegularExpressionMatch& match)
{
    const auto actionID = UuidText::parse(match.capturedView(1));
    if (!actionID)
        return std::nullopt;
    AutomationStepOutputReference reference;
    reference.actionID = *actionID;
    reference.rawKey = match.captured(2);
    if (reference.rawKey == rawValue(AutomationStepOutputKey::response))
        reference.key = AutomationStepOutputKey::response;
    reference.jsonPath = pathOfToken(match, 3);
    return reference;
}

AutomationTriggerOutputReference triggerReference(const QRegularExpressionMatch& match)
{
    AutomationTriggerOutputReference reference;
    reference.source = AutomationTriggerOutputSource::webhookPayload;
    reference.rawSource = rawValue(AutomationTriggerOutputSource::webhookPayload);
    reference.jsonPath = pathOfToken(match, 1);
    return reference;
}

// Whole value, or the part a path selects; a path over a missing source is an error.
QString selected(const std::optional<QString>& source, const std::optional<AutomationJSONPath>& path)
{
    // Without a path a missing source is not an error: the token becomes empty text.
    if (!path)
        return source.value_or(QString());
    if (!source)
        throw AutomationJSONSelectionError(AutomationJSONSelectionError::Kind::missingValue, path->displayTitle());
    return AutomationJSONSelector::selectText(*source, *path);
}

// The anchor option fixes only the start of the match, so the length check is what rejects
// trailing text, such as a space after the braces. The match looks into the caller's characters
// and may be used only while they live.
std::optional<QRegularExpressionMatch> wholeMatch(const QRegularExpression& pattern, QStringView text)
{
    const QRegularExpressionMatch match
        = pattern.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch() || match.capturedLength(0) != text.size())
        return std::nullopt;
    return match;
}

// Values come in order of first appearance, each once; matches for which `make` gives none are
// skipped. The search for duplicates is linear, which suits the few tokens of a template.
template <typename T, typename Make>
QList<T> uniqueMatches(const QRegularExpression& pattern, QStringView text, Make make)
{
    QList<T> values;
    if (!text.contains(tokenStart(pattern)))
        return values;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const std::optional<T> value = make(it.next());
        if (value && !values.contains(*value))
            values.append(*value);
    }
    return values;
}

// Where the field pattern matches at `at` (which starts with its literal opening): 36 of its
// identifier characters and the closing braces follow. The stage a pass runs for every step.
bool isFieldTokenAt(QStringView text, qsizetype at)
{
    constexpr qsizetype opening = 8; // "{{field:"
    constexpr qsizetype idLength = 36;
    // Must come before the indexing below: a whole token takes 8 + 36 + 2 = 46 characters, the
    // same number by which walkFieldTokens steps forward.
    if (text.size() - at < opening + idLength + 2)
        return false;
    const QStringView id = text.mid(at + opening, idLength);
    const bool idCharacters = std::all_of(id.begin(), id.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') || c == u'-';
    });
    return idCharacters && text[at + opening + idLength] == u'}' && text[at + opening + idLength + 1] == u'}';
}

// The field tokens of a text, scanned by hand (what the expression finds), left to right: each
// literal run before a token goes to `literal`, each token's parsed id to `field`; the rest
// after the last token is left to the caller. Gives where that rest starts.
template <typename Literal, typename Field> qsizetype walkFieldTokens(const QString& text, Literal literal, Field field)
{
    // For "x{{field:…}}y" the token is found at 1: "x" goes to `literal`, the id to `field`, and
    // the result is 47, where "y" starts. A result of 0 means no token was found, since one at the
    // very start already gives 46.
    const QLatin1String start = tokenStart(fieldPattern());
    constexpr qsizetype tokenLength = 46;
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(start); at >= 0; at = text.indexOf(start, at)) {
        if (!isFieldTokenAt(text, at)) {
            // Moves on by one character only, as a real token may start inside the failed one: in
            // "{{field:{{field:…}}" the second opening, at 8, is still found, and the first goes
            // out as literal text.
            ++at;
            continue;
        }
        if (at > copied)
            literal(text.mid(copied, at - copied));
        field(UuidText::parse(QStringView(text).mid(at + start.size(), 36)));
        at += tokenLength;
        copied = at;
    }
    return copied;
}

// An id that did not parse, or that the table has no field for, gives empty text rather than an
// error. Positions count from 0 and columns from 1, so the first field reads column 1; a row below
// 1 reads row 1.
QString fieldValue(const std::optional<QUuid>& fieldID, const SpreadsheetSheet& table, qint64 row)
{
    const qsizetype position = fieldID ? table.fieldIDs().indexOf(*fieldID) : -1;
    return position < 0 ? QString() : table.displayValue(std::max<qint64>(1, row), position + 1);
}

// The field pattern's stage: every token of the template's own text becomes the field's value.
Pieces fieldStage(const Pieces& pieces, const SpreadsheetSheet& table, qint64 row)
{
    const QLatin1String start = tokenStart(fieldPattern());
    Pieces out;
    for (const Piece& piece : pieces) {
        if (piece.origin != Origin::templateText || !piece.text.contains(start)) {
            out.append(piece);
            continue;
        }
        const qsizetype copied = walkFieldTokens(
            piece.text,
            [&](QString literal) {
                out.append({ std::move(literal), piece.origin });
            },
            [&](const std::optional<QUuid>& fieldID) {
                // Marked as a cell value so that only the date stage looks into it: field, webhook
                // and step tokens typed into a cell are shown as they are.
                out.append({ fieldValue(fieldID, table, row), Origin::fieldValue });
            });
        if (copied == 0)
            out.append(piece);
        else if (copied < piece.text.size())
            out.append({ piece.text.mid(copied), piece.origin });
    }
    return out;
}

// Whether a literal run of the template may hold a token of a later stage.
bool mayHoldLaterToken(const QString& literal)
{
    return literal.contains(tokenStart(todayPattern())) || literal.contains(tokenStart(webhookPayloadPattern()))
        || literal.contains(tokenStart(stepOutputPattern()));
}

// Leaves out inserted pieces, because the date stage does not scan them either.
bool mayHoldDateToken(const Pieces& pieces)
{
    return std::any_of(pieces.begin(), pieces.end(),
        [](const Piece& piece) { return piece.origin != Origin::inserted && piece.text.contains(u"{{today"); });
}

Pieces todayStage(const Pieces& pieces, const QDateTime& currentTime)
{
    if (!mayHoldDateToken(pieces))
        return pieces;
    // The day is that of the system's time zone, whatever zone the given time is in. The C locale
    // below keeps the date's digits the same in every user language.
    const QDateTime local = currentTime.toLocalTime();
    const QLocale posix = QLocale::c();
    return runStage(pieces, todayPattern(), true, Origin::inserted, [&](const QRegularExpressionMatch& match) {
        qint64 offset = 0;
        const QStringView digits = match.capturedView(2);
        // Digits of other scripts match the pattern but are not read as a number; their offset
        // stays 0, so the token gives today's date. With ASCII digits, {{today-7}} gives the
        // offset -7.
        const bool ascii = !digits.isEmpty()
            && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (match.hasCaptured(1) && ascii)
            offset = match.capturedView(1) == u"-" ? -digits.toLongLong() : digits.toLongLong();
        QDateTime day = local.addDays(offset);
        // An offset that leads to no valid date falls back to today instead of inserting empty
        // text.
        if (!day.isValid())
            day = local;
        return std::optional<QString>(posix.toString(day.date(), QStringLiteral("yyyy-MM-dd")));
    });
}

// The clock is read only for a template that may hold a date token: reading the local time
// costs a look at the time zone, once for every step of a pass over thousands of records.
Pieces todayStageNow(const Pieces& pieces)
{
    return mayHoldDateToken(pieces) ? todayStage(pieces, QDateTime::currentDateTime()) : pieces;
}

// Replaces every payload token it matches, none stays as written: without a payload a plain token
// becomes empty text, while one with a path throws from selected().
Pieces webhookStage(const Pieces& pieces, const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs)
{
    return runStage(
        pieces, webhookPayloadPattern(), false, Origin::inserted, [&](const QRegularExpressionMatch& match) {
            const auto found = triggerOutputs.constFind(AutomationTriggerOutputSource::webhookPayload);
            const std::optional<QString> payload
                = found == triggerOutputs.cend() ? std::nullopt : std::optional<QString>(*found);
            return std::optional<QString>(selected(payload, triggerReference(match).jsonPath));
        });
}

// Outputs are looked up by action id and key together. A step with no output recorded gives empty
// text for a plain token and an error for one with a path; a malformed id or an unknown key leaves
// the token in the text.
Pieces stepStage(const Pieces& pieces, const QHash<AutomationRunContextKey, QString>& outputs)
{
    return runStage(pieces, stepOutputPattern(), false, Origin::inserted,
        [&](const QRegularExpressionMatch& match) -> std::optional<QString> {
            const auto reference = stepReference(match);
            if (!reference || !reference->key)
                return std::nullopt;
            const auto found = outputs.constFind({ reference->actionID, *reference->key });
            const std::optional<QString> value
                = found == outputs.cend() ? std::nullopt : std::optional<QString>(*found);
            return selected(value, reference->jsonPath);
        });
}

// Takes the token without its closing braces and adds them last. An empty path, or one that cannot
// be encoded, adds no suffix, so the token then stands for the whole value.
QString withPath(QString token, const std::optional<AutomationJSONPath>& path)
{
    if (path && !path->isEmpty()) {
        if (const auto encoded = path->encodedToken())
            token += QStringLiteral(":json:") + *encoded;
    }
    return token + QStringLiteral("}}");
}

} // namespace

// The field stage has to come first, since date tokens inside cell values are rendered as well.
// Webhook and step values are inserted after the date stage, so date tokens in them stay as text.
// Throws when a token's path has no source to select from.
QString AutomationTemplateRenderer::render(
    QStringView text, const SpreadsheetSheet& table, qint64 row, const AutomationRunContext& context) const
{
    Pieces pieces = fieldStage(templatePieces(text), table, row);
    pieces = todayStageNow(pieces);
    pieces = webhookStage(pieces, context.triggerOutputs);
    return joined(stepStage(pieces, context.outputs));
}

// Does the scanning once for a template that is rendered for many rows. Field ids are stored
// without looking them up, so the result depends on no table; the full text is kept for the
// renders that need the stages.
AutomationFieldTemplate AutomationTemplateRenderer::parseFields(const QString& text)
{
    AutomationFieldTemplate parsed;
    parsed.text = text;
    const auto literal = [&parsed](QString run) {
        parsed.mayHoldOtherTokens = parsed.mayHoldOtherTokens || mayHoldLaterToken(run);
        parsed.parts.append({ std::move(run), false, std::nullopt });
    };
    const qsizetype copied = walkFieldTokens(text, literal, [&parsed](const std::optional<QUuid>& fieldID) {
        parsed.parts.append({ {}, true, fieldID });
    });
    if (copied < text.size())
        literal(text.mid(copied));
    return parsed;
}

// Gives the same text as the staged render. The short path is taken only when no literal run can
// hold another token, and is given up as soon as a cell value may hold a date.
QString AutomationTemplateRenderer::render(const AutomationFieldTemplate& parsed, const SpreadsheetSheet& table,
    qint64 row, const AutomationRunContext& context) const
{
    if (parsed.mayHoldOtherTokens)
        return render(parsed.text, table, row, context);
    QString rendered;
    for (const AutomationFieldTemplate::Part& part : parsed.parts) {
        if (!part.isField) {
            rendered += part.literal;
            continue;
        }
        // Starting over from the full text drops what was joined so far, so nothing is rendered
        // twice.
        const QString value = fieldValue(part.fieldID, table, row);
        // A cell's value is scanned for date tokens: such a value takes the stages in turn.
        if (value.contains(tokenStart(todayPattern())))
            return render(parsed.text, table, row, context);
        rendered += value;
    }
    return rendered;
}

// Turns only a ZavovozError into empty text; anything else that is thrown still reaches the
// caller. The text is all or nothing: one failing token empties the whole result.
QString AutomationTemplateRenderer::renderOrEmpty(
    QStringView text, const SpreadsheetSheet& table, qint64 row, const AutomationRunContext& context) const
{
    try {
        return render(text, table, row, context);
    } catch (const ZavovozError&) {
        return QString();
    }
}

QString AutomationTemplateRenderer::renderWithoutRecord(QStringView text, const AutomationRunContext& context) const
{
    // Checked before any stage, so a field token is reported ahead of any webhook or step error. A
    // token whose id does not parse is no reference: it passes here and stays in the text, as no
    // field stage follows.
    if (!fieldReferences(text).isEmpty())
        throw AutomationTemplateRenderError();
    Pieces pieces = todayStageNow(templatePieces(text));
    pieces = webhookStage(pieces, context.triggerOutputs);
    return joined(stepStage(pieces, context.outputs));
}

// Runs the field stage alone, so date tokens inside cell values stay as written.
QString AutomationTemplateRenderer::renderFields(QStringView text, const SpreadsheetSheet& table, qint64 row) const
{
    return joined(fieldStage(templatePieces(text), table, row));
}

// Uses the caller's time rather than the clock, so the same input gives the same day.
QString AutomationTemplateRenderer::renderToday(QStringView text, const QDateTime& currentTime) const
{
    return joined(todayStage(templatePieces(text), currentTime));
}

QString AutomationTemplateRenderer::renderWebhookPayload(
    QStringView text, const QHash<AutomationTriggerOutputSource, QString>& triggerOutputs) const
{
    return joined(webhookStage(templatePieces(text), triggerOutputs));
}

QString AutomationTemplateRenderer::renderStepOutputs(
    QStringView text, const QHash<AutomationRunContextKey, QString>& outputs) const
{
    return joined(stepStage(templatePieces(text), outputs));
}

QList<QUuid> AutomationTemplateRenderer::fieldReferences(QStringView text) const
{
    return uniqueMatches<QUuid>(fieldPattern(), text,
        [](const QRegularExpressionMatch& match) { return UuidText::parse(match.capturedView(1)); });
}

QList<AutomationStepOutputReference> AutomationTemplateRenderer::stepOutputReferences(QStringView text) const
{
    return uniqueMatches<AutomationStepOutputReference>(stepOutputPattern(), text, stepReference);
}

QList<AutomationTriggerOutputReference> AutomationTemplateRenderer::triggerOutputReferences(QStringView text) const
{
    return uniqueMatches<AutomationTriggerOutputReference>(webhookPayloadPattern(), text,
        [](const QRegularExpressionMatch& match) { return std::optional(triggerReference(match)); });
}

// Gives a reference only when the whole text is one step token; with any text around it the answer
// is none.
std::optional<AutomationStepOutputReference> AutomationTemplateRenderer::stepOutputReference(QStringView text) const
{
    const auto match = wholeMatch(stepOutputPattern(), text);
    return match ? stepReference(*match) : std::nullopt;
}

std::optional<AutomationTriggerOutputReference> AutomationTemplateRenderer::triggerOutputReference(
    QStringView text) const
{
    const auto match = wholeMatch(webhookPayloadPattern(), text);
    return match ? std::optional(triggerReference(*match)) : std::nullopt;
}

// Date tokens are not part of this pattern. Groups are numbered across the joined patterns: 1 is
// the field id, 2 the webhook path, 3 the action id, 4 the output key and 5 the step's path, so a
// change to one pattern's groups shifts those after it.
const QRegularExpression& AutomationTemplateRenderer::valueTokenPattern()
{
    static const QRegularExpression pattern
        = compiled(fieldPatternText + u'|' + webhookPayloadPatternText + u'|' + stepOutputPatternText);
    return pattern;
}

QString AutomationTemplateRenderer::fieldToken(const QUuid& fieldID)
{
    return QStringLiteral("{{field:") + UuidText::format(fieldID) + QStringLiteral("}}");
}

QString AutomationTemplateRenderer::stepOutputToken(
    const QUuid& actionID, const std::optional<AutomationJSONPath>& path)
{
    return withPath(
        QStringLiteral("{{action:") + UuidText::format(actionID) + u':' + rawValue(AutomationStepOutputKey::response),
        path);
}

QString AutomationTemplateRenderer::webhookPayloadToken(const std::optional<AutomationJSONPath>& path)
{
    return withPath(QStringLiteral("{{trigger:webhook:payload"), path);
}

// 7 gives {{today+7}} and -7 gives {{today-7}}. Beyond 9999 either way the token has more digits
// than todayPattern accepts, and rendering leaves it as written.
QString AutomationTemplateRenderer::todayToken(qint64 offsetDays)
{
    if (offsetDays == 0)
        return QStringLiteral("{{today}}");
    // Unsigned magnitude, so that the most negative offset prints too.
    const quint64 magnitude = offsetDays < 0 ? 0 - static_cast<quint64>(offsetDays) : static_cast<quint64>(offsetDays);
    return QStringLiteral("{{today") + (offsetDays < 0 ? u'-' : u'+') + QString::number(magnitude)
        + QStringLiteral("}}");
}

} // namespace zavovoz
