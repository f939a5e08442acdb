/*
 * Reads record names out of a link cell's text and lists the records of a target table under their
 * names. The candidate list takes its name column from displayColumn, and both ways trim names and
 * drop blank ones.
 */
#include "Links/LinkedRecordNames.h"

#include "Support/TextServices.h"

namespace zavovoz {

QStringList LinkedRecordNames::linkedRecordNames(const QString& text, bool allowsMultiple)
{
    QStringList names;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = TextServices::trimmed(piece);
        if (!name.isEmpty())
            names.append(name);
    }
    // The cut comes after blanks are dropped, so " , Ann, Bob" gives "Ann" for a single link and
    // not an empty list.
    if (!allowsMultiple && names.size() > 1)
        names = names.mid(0, 1);
    return names;
}

qint64 LinkedRecordNames::displayColumn(const LinkedRecordFieldOptions& options, const SpreadsheetSheet& sheet)
{
    if (!options.displayFieldID)
        return 1;
    const qsizetype position = sheet.fieldIDs().indexOf(*options.displayFieldID);
    // indexOf gives -1 for a field the table lacks, which falls back to column 1; position 2 is
    // column 3.
    return position < 0 ? 1 : position + 1;
}

QList<LinkedRecordCandidate> LinkedRecordNames::linkedRecordCandidates(
    const SpreadsheetSheet& target, const LinkedRecordFieldOptions& options, const QSet<QUuid>& selected)
{
    const qint64 nameColumn = displayColumn(options, target);
    const QString detail = target.name() + QStringLiteral(" row ");
    const qint64 first = target.firstRecordRow();
    const QList<QUuid>& records = target.recordIDs();
    QList<LinkedRecordCandidate> candidates;
    candidates.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        // With records starting at row 2, the third record (i = 2) is in row 4. The row is counted
        // over all records, so skipped ones leave gaps.
        const qint64 targetRow = first + i;
        QString name = TextServices::trimmed(target.displayValue(targetRow, nameColumn));
        if (name.isEmpty())
            continue;
        const QUuid& id = records.at(i);
        candidates.append({ id, std::move(name), detail + QString::number(targetRow), selected.contains(id) });
    }
    return candidates;
}

} // namespace zavovoz
