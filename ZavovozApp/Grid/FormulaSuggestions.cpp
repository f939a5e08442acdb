#include "Grid/FormulaSuggestions.h"

#include <algorithm>

namespace zavovoz {

namespace {

QString rangeDescription(const QString& name)
{
    if (name == u"SUM")
        return QStringLiteral("Add numbers");
    if (name == u"AVERAGE")
        return QStringLiteral("Average numbers");
    if (name == u"MIN")
        return QStringLiteral("Find smallest");
    if (name == u"MAX")
        return QStringLiteral("Find largest");
    return QStringLiteral("Count numbers");
}

FormulaSuggestion entry(const QString& name, const QString& description, const QString& insertText)
{
    return FormulaSuggestion { name, description, insertText, insertText.size() };
}

// Where the suggested function goes: as the whole formula, or inside one.
enum class FormulaPlace { start, nested };

QList<FormulaSuggestion> catalogue(FormulaPlace place)
{
    const bool atStart = place == FormulaPlace::start;
    QList<FormulaSuggestion> entries;
    for (const QString& name : FormulaSuggestions::rangeFunctions())
        entries.append(entry(name + QStringLiteral("(range)"), rangeDescription(name), name + u'('));
    for (const FormulaSuggestions::Function& function : FormulaSuggestions::generalFunctions()) {
        // A URL check and an AI prompt compute the whole cell; neither nests in a formula.
        if (!atStart && function.name == u"CHECKURL")
            continue;
        entries.append(
            entry(function.name + u'(' + function.argHint + u')', function.description, function.name + u'('));
    }
    if (atStart) {
        // The caret lands between the quotes of the task.
        entries.append(FormulaSuggestion { QStringLiteral("AI.PROMPT(\"task\", range)"), QStringLiteral("Run Local AI"),
            QStringLiteral("AI.PROMPT(\"\", "), 11 });
    }
    return entries;
}

QString withoutDots(QString text) { return text.remove(u'.'); }

bool isQuote(QChar c) { return c == u'"' || c == QChar(0x201C) || c == QChar(0x201D); }

} // namespace

const QStringList& FormulaSuggestions::rangeFunctions()
{
    static const QStringList names { QStringLiteral("SUM"), QStringLiteral("AVERAGE"), QStringLiteral("MIN"),
        QStringLiteral("MAX"), QStringLiteral("COUNT") };
    return names;
}

const QList<FormulaSuggestions::Function>& FormulaSuggestions::generalFunctions()
{
    static const QList<Function> functions {
        { QStringLiteral("IF"), QStringLiteral("condition, valueIfTrue, [valueIfFalse]"),
            QStringLiteral("Conditional value") },
        { QStringLiteral("IFERROR"), QStringLiteral("value, valueIfError"), QStringLiteral("Fallback on error") },
        { QStringLiteral("LEFT"), QStringLiteral("text, [numChars]"), QStringLiteral("First characters") },
        { QStringLiteral("RIGHT"), QStringLiteral("text, [numChars]"), QStringLiteral("Last characters") },
        { QStringLiteral("MID"), QStringLiteral("text, start, numChars"), QStringLiteral("Substring by position") },
        { QStringLiteral("LEN"), QStringLiteral("text"), QStringLiteral("Character count") },
        { QStringLiteral("TRIM"), QStringLiteral("text"), QStringLiteral("Remove extra spaces") },
        { QStringLiteral("UPPER"), QStringLiteral("text"), QStringLiteral("To uppercase") },
        { QStringLiteral("LOWER"), QStringLiteral("text"), QStringLiteral("To lowercase") },
        { QStringLiteral("CONCATENATE"), QStringLiteral("text1, text2, ..."), QStringLiteral("Join text") },
        { QStringLiteral("SUBSTITUTE"), QStringLiteral("text, old, new"), QStringLiteral("Replace text") },
        { QStringLiteral("FIND"), QStringLiteral("findText, withinText"), QStringLiteral("Find text position") },
        { QStringLiteral("ISBLANK"), QStringLiteral("value"), QStringLiteral("Check if empty") },
        { QStringLiteral("CHECKURL"), QStringLiteral("url"),
            QStringLiteral("Returns status code (200, 404...) or #OFFLINE") },
    };
    return functions;
}

const GridFormulaReferences::FunctionNames& FormulaSuggestions::functionNames()
{
    static const GridFormulaReferences::FunctionNames names = [] {
        GridFormulaReferences::FunctionNames made;
        made.range = rangeFunctions();
        for (const Function& function : generalFunctions())
            made.general.append(function.name);
        return made;
    }();
    return names;
}

bool FormulaSuggestions::isFormulaWithKnownFunction(const QString& text)
{
    const QString upper = text.toUpper();
    if (!upper.startsWith(u'='))
        return false;
    for (const QString& name : rangeFunctions()) {
        if (upper.contains(name + u'('))
            return true;
    }
    for (const Function& function : generalFunctions()) {
        if (upper.contains(function.name + u'('))
            return true;
    }
    // An AI prompt is a known function too, with or without its dot.
    return upper.contains(QStringLiteral("AI.PROMPT(")) || upper.contains(QStringLiteral("AIPROMPT("));
}

int FormulaSuggestions::unclosedParenthesisCount(const QString& text)
{
    int open = 0;
    bool quoted = false;
    bool escaped = false;
    for (QChar c : text) {
        if (escaped) {
            escaped = false;
            continue;
        }
        if (c == u'\\') {
            escaped = true;
            continue;
        }
        if (isQuote(c)) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == u'(')
            ++open;
        else if (c == u')' && open > 0)
            --open;
    }
    return open;
}

QList<FormulaSuggestion> FormulaSuggestions::formulaStartSuggestions() { return catalogue(FormulaPlace::start); }

QList<FormulaSuggestion> FormulaSuggestions::nestedFormulaSuggestions() { return catalogue(FormulaPlace::nested); }

bool FormulaSuggestions::isFormulaTokenSeparator(QChar c)
{
    static constexpr char16_t separators[] = u"(,&+-*/=<>:";
    return std::find(std::begin(separators), std::end(separators) - 1, c.unicode()) != std::end(separators) - 1;
}

std::optional<GridTextSpan> FormulaSuggestions::functionNameToken(QStringView text, qsizetype caret)
{
    if (!text.startsWith(u'=') || caret <= 0 || caret > text.size()
        || GridFormulaReferences::isInsideQuotedText(text, caret))
        return std::nullopt;
    qsizetype start = caret;
    while (start > 0) {
        const QChar previous = text.at(start - 1);
        if (previous.isSurrogate() || !previous.isLetter())
            break;
        --start;
    }
    const GridTextSpan token { start, caret - start };
    qsizetype before = start - 1;
    while (before >= 0 && text.at(before).isSpace())
        --before;
    if (before <= 0)
        return token;
    const QChar c = text.at(before);
    if (c.isSurrogate() || !isFormulaTokenSeparator(c))
        return std::nullopt;
    return token;
}

QList<FormulaSuggestion> FormulaSuggestions::formulaSuggestions(QStringView text, qsizetype caret)
{
    const std::optional<GridTextSpan> token = functionNameToken(text, caret);
    if (!token)
        return {};
    QList<FormulaSuggestion> entries = token->location <= 1 ? formulaStartSuggestions() : nestedFormulaSuggestions();
    const QString prefix = text.mid(token->location, token->length).toString().toUpper();
    if (prefix.isEmpty())
        return entries;
    const QString prefixWithoutDots = withoutDots(prefix);
    entries.removeIf([&](const FormulaSuggestion& suggestion) {
        const QString insert = suggestion.insertText.toUpper();
        return !insert.startsWith(prefix) && !withoutDots(insert).startsWith(prefixWithoutDots);
    });
    return entries;
}

std::optional<FormulaSuggestions::Acceptance> FormulaSuggestions::accept(
    QStringView text, qsizetype caret, const FormulaSuggestion& suggestion)
{
    const std::optional<GridTextSpan> token = functionNameToken(text, caret);
    if (!token)
        return std::nullopt;
    QString replaced = text.toString();
    replaced.replace(token->location, token->length, suggestion.insertText);
    const qsizetype placed = std::clamp<qsizetype>(token->location + suggestion.cursorLocation, 0, replaced.size());
    return Acceptance { replaced, placed };
}

int FormulaSuggestions::movedIndex(int index, int delta, int count)
{
    if (count <= 0)
        return 0;
    const int moved = (index + delta) % count;
    return moved < 0 ? moved + count : moved;
}

double FormulaSuggestions::wantedListHeight(qsizetype count)
{
    return double(std::min<qsizetype>(count, maximumVisibleRows)) * rowHeight + descriptionHeight + 2;
}

QRectF FormulaSuggestions::listFrame(
    qsizetype count, const QRectF& anchor, const QRectF& area, double columnHeaderHeight)
{
    const double wanted = wantedListHeight(count);
    // A caret near the right edge would push the list out of sight: it stays in the area
    // (its left edge first when the area is narrower than the list).
    const double x = std::max(std::min(anchor.x(), area.right() - listWidth), area.left());
    const double topLimit = area.top() + columnHeaderHeight;
    const double below = area.bottom() - anchor.bottom() - editorGap;
    const double above = anchor.top() - topLimit - editorGap;
    if (below >= wanted)
        return QRectF(x, anchor.bottom() + editorGap, listWidth, wanted);
    if (below >= above)
        return QRectF(x, anchor.bottom() + editorGap, listWidth, std::min(std::max(below, rowHeight), wanted));
    const double height = std::min(std::max(above, rowHeight), wanted);
    return QRectF(x, anchor.top() - editorGap - height, listWidth, height);
}

} // namespace zavovoz
