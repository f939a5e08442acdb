#pragma once
// Moves the relative A1 references of a formula text by a row and a column distance, on
// the text alone (quoted text and braces are copied unchanged). Positions count
// user-perceived characters; a text is passed as its list of characters. Never fails;
// results saturate at the ends of the 64-bit range. Stateless; any thread.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace zavovoz {

class FormulaReferenceAdjuster {
public:
    struct Reference {
        qint64 column = 1;
        qint64 row = 0;
        bool columnAbsolute = false;
        bool rowAbsolute = false;
        qsizetype end = 0; // the position just after the reference
    };

    static QString shiftReferences(const QString& formula, qint64 rowOffset, qint64 columnOffset);

    // Called at every position outside quoted text and braces; appends the replacement of a
    // reference that starts there, moves the position past it and returns true, or returns
    // false to have the character copied.
    using ReferenceRewriter = std::function<bool(const QStringList& characters, qsizetype& position, QString& output)>;
    // The formula with its references rewritten; quoted text and {field} references unchanged.
    static QString rewriteReferences(const QString& formula, const ReferenceRewriter& rewrite);

    // The reference that starts at the position, or none.
    static std::optional<Reference> readReference(const QStringList& characters, qsizetype position);
    // True at the end of the text, or where the character is neither a letter, a number,
    // "_", "." nor "$".
    static bool isReferenceBoundary(const QStringList& characters, qsizetype position);
    // Moves the position past the character when it stands there.
    static bool consume(QStringView character, const QStringList& characters, qsizetype& position);

    // The straight and the two curly double quotes, which open and close quoted text.
    static const QSet<QString>& quoteCharacters();
};

} // namespace zavovoz
