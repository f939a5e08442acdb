#include "ImportExport/DelimitedTableBuilder.h"

#include "ImportExport/DelimitedTextParser.h"
#include "ImportExport/ImportSizeLimits.h"

#include "Model/CellAddress.h"
#include "Model/SheetView.h"
#include "Support/TextServices.h"

#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace zavovoz {

namespace {

bool isBooleanWord(const QString& value)
{
    static const QStringList words = { QStringLiteral("true"), QStringLiteral("yes"), QStringLiteral("y"),
        QStringLiteral("1"), QStringLiteral("checked"), QStringLiteral("false"), QStringLiteral("no"),
        QStringLiteral("n"), QStringLiteral("0"), QStringLiteral("unchecked") };
    return words.contains(value.toLower());
}

bool isEmailLike(const QString& value) { return value.contains(u'@') && !value.contains(u' '); }

bool isURLWithScheme(const QString& value)
{
    const QUrl url(value, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

QString trimmedText(const QString& text) { return TextServices::trimmed(text); }
QString trimmedText(const CellText& text)
{
    return text.withUtf16([](QStringView view) { return TextServices::trimmed(view); });
}

} // namespace

template <typename Record> void DelimitedTableBuilder::ColumnSamples::addRecord(const Record& record)
{
    if (m_columns.size() < record.size())
        m_columns.resize(record.size());
    for (qsizetype column = 0; column < record.size(); ++column) {
        QStringList& sample = m_columns[column];
        if (sample.size() >= DelimitedTextParser::inferenceSampleSize)
            continue;
        QString value = trimmedText(record.at(column));
        if (!value.isEmpty())
            sample.append(std::move(value));
    }
}

void DelimitedTableBuilder::ColumnSamples::add(const QStringList& record) { addRecord(record); }

void DelimitedTableBuilder::ColumnSamples::add(const QList<CellText>& record) { addRecord(record); }

QMap<qint64, SheetColumnType> DelimitedTableBuilder::ColumnSamples::types() const
{
    using Test = bool (*)(const QString&);
    static const QList<QPair<SheetColumnType, Test>> tests = {
        { SheetColumnType::number, [](const QString& v) { return DelimitedTextParser::readsAsNumber(v); } },
        { SheetColumnType::boolean, [](const QString& v) { return isBooleanWord(v); } },
        { SheetColumnType::date, [](const QString& v) { return DelimitedTextParser::parseDate(v).has_value(); } },
        { SheetColumnType::email, [](const QString& v) { return isEmailLike(v); } },
        { SheetColumnType::url, [](const QString& v) { return isURLWithScheme(v); } },
    };
    QMap<qint64, SheetColumnType> types;
    for (qsizetype column = 0; column < m_columns.size(); ++column) {
        const QStringList& sample = m_columns.at(column);
        if (sample.isEmpty())
            continue;
        for (const auto& [type, test] : tests) {
            if (std::all_of(sample.cbegin(), sample.cend(), test)) {
                types.insert(qint64(column) + 1, type);
                break;
            }
        }
    }
    return types;
}

void DelimitedTableBuilder::addRow(const QStringList& row) { addFields(row); }

void DelimitedTableBuilder::addRow(const QList<CellText>& row) { addFields(row); }

template <typename Row> void DelimitedTableBuilder::addFields(const Row& row)
{
    const qint64 address = m_rows + 1;
    if (m_rows > 0)
        m_samples.add(row);
    ++m_rows;
    m_longest = std::max(m_longest, row.size());
    for (qsizetype c = 0; c < row.size(); ++c) {
        const auto& text = row.at(c);
        if (text.isEmpty())
            continue;
        ImportSizeLimits::checkCellText(text.size());
        // The cell shares the text with the row, which lets it go once the row is done.
        m_cells.insert(CellAddress(address, qint64(c) + 1), DelimitedTextParser::importedCell(text));
    }
}

Workbook DelimitedTableBuilder::finish(const QString& workbookName)
{
    ImportSizeLimits::checkTable(m_rows >= 2 ? m_rows - 1 : m_rows, m_longest);
    const SheetView view = SheetView::makeDefault();
    SpreadsheetSheet sheet(QUuid::createUuid(), QStringLiteral("Table"), std::move(m_cells),
        std::max<qint64>(DelimitedTextParser::rowCountFloor, m_rows + DelimitedTextParser::rowSlack),
        std::max<qint64>(1, qint64(m_longest)), {}, m_samples.types(), {}, {}, {}, m_rows >= 2, { view }, view.id);
    m_cells = {};
    sheet.ensureStableIdentifiers();
    return Workbook(1, workbookName, { sheet }, 0, {}, {});
}

} // namespace zavovoz
