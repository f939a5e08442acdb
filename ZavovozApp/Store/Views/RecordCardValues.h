#pragma once
// The values of a record's card or event, collected as the board views need them by the
// thousand: each field's id, name and type read once per build, each value trimmed without a
// copy when it has nothing to trim. Pure functions of their arguments; main thread only.

#include "Model/SpreadsheetSheet.h"
#include "Store/Views/StoreViews.h"
#include "Support/TextServices.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <algorithm>
#include <utility>
#include <vector>

namespace zavovoz {

struct RecordCardColumn {
    qint64 column = 1;
    QUuid id;
    QString name;
    SheetColumnType type = SheetColumnType::text;
};

class RecordCardValues {
public:
    RecordCardValues() = delete;

    // The columns that are fields of the table, in order, with their ids, names and types.
    static QList<RecordCardColumn> columns(const QList<qint64>& columns, const SpreadsheetSheet& table)
    {
        QList<RecordCardColumn> known;
        known.reserve(columns.size());
        for (const qint64 column : columns) {
            if (column >= 1 && column <= table.fieldIDs().size())
                known.append(RecordCardColumn { column, table.fieldIDs().at(column - 1),
                    StoreViews::columnTitle(column, table), table.columnType(column) });
        }
        return known;
    }

    // The display text of the cell, trimmed.
    static QString displayText(qint64 row, qint64 column, const SpreadsheetSheet& table)
    {
        const QString text = table.displayValue(row, column);
        const QStringView trimmed = TextServices::trimmedView(text);
        return trimmed.size() == text.size() ? text : trimmed.toString();
    }

    // visit(index, row) for each of the rows, in ascending row order rather than in theirs:
    // the table keeps its cells by row, so records read in that order lie near each other in
    // memory, where a sorted view's order jumps at every record.
    template <typename Visit> static void forEachInRowOrder(const QList<qint64>& rows, Visit visit)
    {
        if (std::is_sorted(rows.cbegin(), rows.cend())) {
            for (qsizetype i = 0; i < rows.size(); ++i)
                visit(i, rows.at(i));
            return;
        }
        std::vector<std::pair<qint64, qsizetype>> byRow;
        byRow.reserve(size_t(rows.size()));
        for (qsizetype i = 0; i < rows.size(); ++i)
            byRow.emplace_back(rows.at(i), i);
        std::sort(byRow.begin(), byRow.end());
        for (const auto& [row, index] : byRow)
            visit(index, row);
    }

    // make(column, value) of the first `limit` columns whose value is not empty, in order.
    template <typename Field, typename Make>
    static QList<Field> fields(
        qint64 row, const QList<RecordCardColumn>& columns, const SpreadsheetSheet& table, qsizetype limit, Make make)
    {
        QList<Field> fields;
        for (const RecordCardColumn& column : columns) {
            if (fields.size() >= limit)
                break;
            QString value = displayText(row, column.column, table);
            if (value.isEmpty())
                continue;
            // One allocation per card: growing one by one reallocates at every value.
            if (fields.isEmpty())
                fields.reserve(std::min(limit, columns.size()));
            fields.append(make(column, std::move(value)));
        }
        return fields;
    }
};

} // namespace zavovoz
