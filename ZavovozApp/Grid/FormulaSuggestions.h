#pragma once
// Which formula functions the grid offers while a formula is typed: the two catalogues, the
// function name being typed at the caret, the prefix filter, where the list goes, moving its
// highlight, and what taking an entry does to the text. Text positions are UTF-16 offsets, as
// the cell editor counts them. Pure functions, any thread.

#include "Grid/GridFormulaReferences.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zavovoz {

// One entry of the suggestion list.
struct FormulaSuggestion {
    QString name; // the row's title with its arguments, "SUM(range)"
    QString description; // one line shown under a hovered row
    QString insertText; // replaces the typed name, "SUM("
    qsizetype cursorLocation = 0; // the caret after taking it, from the start of insertText

    friend bool operator==(const FormulaSuggestion&, const FormulaSuggestion&) = default;
};

class FormulaSuggestions {
public:
    // A function of the general catalogue.
    struct Function {
        QString name;
        QString argHint;
        QString description;
    };
    // The list's metrics: rows, the description line of a hovered row, at most eight rows
    // before it scrolls, the gap to the editor, and its width.
    static constexpr double rowHeight = 28;
    static constexpr double descriptionHeight = 16;
    static constexpr int maximumVisibleRows = 8;
    static constexpr double editorGap = 4;
    static constexpr double listWidth = 318;

    // "SUM", "AVERAGE", "MIN", "MAX", "COUNT".
    static const QStringList& rangeFunctions();
    // "IF" ... "CHECKURL", in their fixed order.
    static const QList<Function>& generalFunctions();
    // The names of both catalogues, as formula references read them.
    static const GridFormulaReferences::FunctionNames& functionNames();
    // Upper-cased, starts with "=" and holds a known function name (the catalogue's, or
    // AI.PROMPT with or without its dot) followed by "(".
    static bool isFormulaWithKnownFunction(const QString& text);
    // "(" that no later ")" closes, outside straight and curly double quotes; a backslash
    // escapes the next character; never negative.
    static int unclosedParenthesisCount(const QString& text);

    // For a name typed right after the leading "=": the range functions, the general ones
    // (CHECKURL included) and the AI prompt, 20 entries.
    static QList<FormulaSuggestion> formulaStartSuggestions();
    // For a name typed anywhere else: the range functions and the general ones but CHECKURL.
    static QList<FormulaSuggestion> nestedFormulaSuggestions();
    // "(", ",", "&", "+", "-", "*", "/", "=", "<", ">", ":": a function name may follow one.
    static bool isFormulaTokenSeparator(QChar c);

    // The run of letters before the caret when a function name may stand there (possibly
    // empty); none outside a formula, inside quoted text or after any other character.
    static std::optional<GridTextSpan> functionNameToken(QStringView text, qsizetype caret);
    // The entries whose insert text starts with the typed name, in catalogue order.
    static QList<FormulaSuggestion> formulaSuggestions(QStringView text, qsizetype caret);

    struct Acceptance {
        QString text;
        qsizetype caret = 0;
        friend bool operator==(const Acceptance&, const Acceptance&) = default;
    };
    // The typed name replaced by the entry's insert text, and where the caret goes; none when
    // no name is being typed at the caret.
    static std::optional<Acceptance> accept(QStringView text, qsizetype caret, const FormulaSuggestion& suggestion);

    // The highlighted index moved by delta, wrapping at both ends; 0 for an empty list.
    static int movedIndex(int index, int delta, int count);
    // The list's frame for `count` entries at the caret rectangle `anchor` (x of the caret,
    // the editor's top and height) within the usable visible area: below the editor when it
    // fits or there is more room below, else above, never over the pinned header band; at
    // the caret's x unless that would take it past the area's right edge.
    static QRectF listFrame(qsizetype count, const QRectF& anchor, const QRectF& area, double columnHeaderHeight);
    // The height that shows min(count, 8) rows and one description line.
    static double wantedListHeight(qsizetype count);
};

} // namespace zavovoz
