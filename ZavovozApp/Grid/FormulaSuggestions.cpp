#include "Grid/FormulaSuggestions.h"

#include "Grid/SpreadsheetGridView.h"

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

QList<FormulaSuggestion> catalogue(bool atStart)
{
    QList<FormulaSuggestion> entries;
    for (const QString& name : SpreadsheetGridView::rangeFormulaFunctions())
        entries.append(entry(name + QStringLiteral("(range)"), rangeDescription(name), name + u'('));
    for (const SpreadsheetGridView::FormulaFunction& function : SpreadsheetGridView::generalFormulaFunctions()) {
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

} // namespace

QList<FormulaSuggestion> FormulaSuggestions::formulaStartSuggestions() { return catalogue(true); }

QList<FormulaSuggestion> FormulaSuggestions::nestedFormulaSuggestions() { return catalogue(false); }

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
