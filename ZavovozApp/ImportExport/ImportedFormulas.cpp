#include "ImportExport/ImportedFormulas.h"

#include "Formula/FormulaEvaluationContext.h"
#include "Formula/FormulaEvaluator.h"
#include "Formula/FormulaReferenceAdjuster.h"
#include "Model/CellAddress.h"

#include <algorithm>

namespace zavovoz {

namespace {

enum class Corner { single, first, last };

// New row of a source row. Kept rows take their packed position; a dropped row between
// kept rows goes to the kept row after it when it opens a range and to the one before it
// otherwise, so a range never grows over a row it did not cover.
qint64 movedRow(qint64 row, const QList<qint64>& sourceRows, Corner corner)
{
    const auto after = std::lower_bound(sourceRows.cbegin(), sourceRows.cend(), row);
    const qint64 index = after - sourceRows.cbegin();
    if (after != sourceRows.cend() && *after == row)
        return index + 1;
    if (after == sourceRows.cend())
        return qint64(sourceRows.size()) + (row - sourceRows.last());
    if (after == sourceRows.cbegin())
        return std::max<qint64>(1, 1 - (sourceRows.first() - row));
    return corner == Corner::first ? index + 1 : index;
}

QString referenceText(const FormulaReferenceAdjuster::Reference& reference, qint64 row, qint64 column)
{
    QString text;
    if (reference.columnAbsolute)
        text += u'$';
    text += CellAddress::columnLetters(std::max<qint64>(1, column));
    if (reference.rowAbsolute)
        text += u'$';
    text += QString::number(std::max<qint64>(1, row));
    return text;
}

} // namespace

QString ImportedFormulas::movedFormula(const QString& formula, const QList<qint64>& sourceRows, qint64 columnOffset)
{
    if (!formula.startsWith(u'=') || sourceRows.isEmpty())
        return formula;
    // Every reference moves, absolute ones included, since the cells themselves moved.
    return FormulaReferenceAdjuster::rewriteReferences(
        formula, [&](const QStringList& characters, qsizetype& i, QString& output) {
            const auto reference = FormulaReferenceAdjuster::readReference(characters, i);
            if (!reference)
                return false;
            std::optional<FormulaReferenceAdjuster::Reference> second;
            if (reference->end < characters.size() && characters[reference->end] == u":")
                second = FormulaReferenceAdjuster::readReference(characters, reference->end + 1);
            if (!second) {
                output += referenceText(
                    *reference, movedRow(reference->row, sourceRows, Corner::single), reference->column + columnOffset);
                i = reference->end;
                return true;
            }
            const bool downward = reference->row <= second->row;
            output += referenceText(*reference,
                movedRow(reference->row, sourceRows, downward ? Corner::first : Corner::last),
                reference->column + columnOffset);
            output += u':';
            output += referenceText(*second, movedRow(second->row, sourceRows, downward ? Corner::last : Corner::first),
                second->column + columnOffset);
            i = second->end;
            return true;
        });
}

void ImportedFormulas::recalculate(QList<SpreadsheetSheet>& tables)
{
    for (qsizetype i = 0; i < tables.size(); ++i) {
        // Rebuilt before each table so later tables see what earlier ones computed.
        const FormulaEvaluationContext context(FormulaEvaluationContext::sheetsKeyedByID(tables), {});
        FormulaEvaluator::recalculateSheet(tables[i], context);
    }
}

} // namespace zavovoz
