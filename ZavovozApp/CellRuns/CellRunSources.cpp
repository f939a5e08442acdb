#include "CellRuns/CellRunSources.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>

namespace zavovoz::CellRunSources {

QString referenceText(const CellRange& reference, const SpreadsheetSheet& table)
{
    const qint64 top = std::max<qint64>(1, std::min(reference.start.row, reference.end.row));
    const qint64 bottom = std::max<qint64>(1, std::max(reference.start.row, reference.end.row));
    const qint64 left = std::max<qint64>(1, std::min(reference.start.column, reference.end.column));
    const qint64 right = std::max<qint64>(1, std::max(reference.start.column, reference.end.column));
    QStringList lines;
    for (qint64 row = top; row <= bottom; ++row) {
        for (qint64 column = left; column <= right; ++column)
            lines.append(
                CellAddress(row, column).a1Reference() + QStringLiteral(": ") + table.displayValue(row, column));
    }
    return lines.join(QLatin1Char('\n'));
}

QString inputText(const QList<CellRange>& references, const SpreadsheetSheet& table)
{
    QStringList texts;
    texts.reserve(references.size());
    for (const CellRange& reference : references)
        texts.append(referenceText(reference, table));
    return texts.join(QLatin1Char('\n'));
}

QString sourceHash(const QString& raw, const QString& inputs)
{
    const QByteArray text = (raw + QStringLiteral("\n---\n") + inputs).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

} // namespace zavovoz::CellRunSources
