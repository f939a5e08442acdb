#pragma once
// The values of a record's card or event, collected as the board views need them by the
// thousand: each field's id, name and type read once per build, each value trimmed without a
// copy when it has nothing to trim. Pure functions of their arguments; main thread only.

#include "Model/SheetColumnReader.h"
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
        return trimmedText(table.displayValue(row, column));
    }
    static QString displayText(qint64 row, SheetColumnReader& reader) { return trimmedText(reader.displayValue(row)); }

    // The text without surrounding whitespace, shared with `text` when it has none.
    static QString trimmedText(const QString& text)
    {
        // Printable ASCII at both ends is never whitespace: most values need no closer look.
        if (text.isEmpty() || (isPrintableAscii(text.front()) && isPrintableAscii(text.back())))
            return text;
        const QStringView trimmed = TextServices::trimmedView(text);
        return trimmed.size() == text.size() ? text : trimmed.toString();
    }

    // A card's title: the title cell's text, else "Record" and the record's place in the table.
    static QString title(QString text, qint64 row, const SpreadsheetSheet& table)
    {
        if (!text.isEmpty())
            return text;
        return QStringLiteral("Record %1").arg(table.usesHeaderRow() ? row - 1 : row);
    }

    // A reader of each of the columns, in order.
    static std::vector<SheetColumnReader> readers(const QList<RecordCardColumn>& columns, const SpreadsheetSheet& table)
    {
        std::vector<SheetColumnReader> readers;
        readers.reserve(size_t(columns.size()));
        for (const RecordCardColumn& column : columns)
            readers.emplace_back(table.cells(), column.column);
        return readers;
    }

    // The rows' places in ascending row order rather than in theirs: the table keeps its cells
    // by row, so records read in that order lie near each other in memory, where a sorted
    // view's order jumps at every record. Worked out once for any number of passes.
    class RowOrder {
    public:
        explicit RowOrder(const QList<qint64>& rows)
            : m_rows(rows)
        {
            if (std::is_sorted(rows.cbegin(), rows.cend()))
                return;
            m_places.reserve(size_t(rows.size()));
            if (!placeByRow(rows)) {
                m_places.clear();
                std::vector<std::pair<qint64, qsizetype>> byRow;
                byRow.reserve(size_t(rows.size()));
                for (qsizetype i = 0; i < rows.size(); ++i)
                    byRow.emplace_back(rows.at(i), i);
                std::sort(byRow.begin(), byRow.end());
                for (const auto& entry : byRow)
                    m_places.push_back(entry.second);
            }
        }

        // visit(index, row) for each of the rows, in ascending row order.
        template <typename Visit> void forEach(Visit visit) const
        {
            if (m_places.empty()) {
                for (qsizetype i = 0; i < m_rows.size(); ++i)
                    visit(i, m_rows.at(i));
                return;
            }
            for (const qsizetype index : m_places)
                visit(index, m_rows.at(index));
        }

    private:
        // Distinct rows over a span not much wider than their number (a view's rows) are placed
        // by counting, without a sort; false otherwise.
        bool placeByRow(const QList<qint64>& rows)
        {
            const auto [low, high] = std::minmax_element(rows.cbegin(), rows.cend());
            const qint64 span = *high - *low + 1;
            if (span > 4 * rows.size() + 1024)
                return false;
            std::vector<qsizetype> placeOfRow(size_t(span), -1);
            for (qsizetype i = 0; i < rows.size(); ++i) {
                qsizetype& slot = placeOfRow[size_t(rows.at(i) - *low)];
                if (slot >= 0)
                    return false;
                slot = i;
            }
            for (const qsizetype index : placeOfRow) {
                if (index >= 0)
                    m_places.push_back(index);
            }
            return true;
        }

        const QList<qint64>& m_rows;
        std::vector<qsizetype> m_places; // empty while the rows are in order already
    };

    // make(column, value) of the first `limit` columns whose value is not empty, in order.
    template <typename Field, typename Make>
    static QList<Field> fields(
        qint64 row, const QList<RecordCardColumn>& columns, const SpreadsheetSheet& table, qsizetype limit, Make make)
    {
        return collect<Field>(
            columns, limit, make, [&](qsizetype i) { return displayText(row, columns.at(i).column, table); });
    }
    // The same into `fields` through the columns' readers (one per column, in order); what
    // `fields` held goes, its room is kept.
    template <typename Field, typename Make>
    static void fillFields(QList<Field>& fields, qint64 row, const QList<RecordCardColumn>& columns,
        std::vector<SheetColumnReader>& readers, qsizetype limit, Make make)
    {
        fields.clear();
        collect<Field>(fields, columns, limit, make, [&](qsizetype i) { return displayText(row, readers[size_t(i)]); });
    }

private:
    template <typename Field, typename Make, typename Read>
    static QList<Field> collect(const QList<RecordCardColumn>& columns, qsizetype limit, Make make, Read read)
    {
        QList<Field> fields;
        collect<Field>(fields, columns, limit, make, read);
        return fields;
    }
    template <typename Field, typename Make, typename Read>
    static void collect(
        QList<Field>& fields, const QList<RecordCardColumn>& columns, qsizetype limit, Make make, Read read)
    {
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const RecordCardColumn& column = columns.at(i);
            if (fields.size() >= limit)
                break;
            QString value = read(i);
            if (value.isEmpty())
                continue;
            // One allocation per card: growing one by one reallocates at every value.
            if (fields.isEmpty())
                fields.reserve(std::min(limit, columns.size()));
            fields.append(make(column, std::move(value)));
        }
    }

    static bool isPrintableAscii(QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; }
};

} // namespace zavovoz
