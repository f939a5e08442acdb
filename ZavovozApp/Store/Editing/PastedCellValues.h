#pragma once
// A multi-row paste of plain values on its way to the table edit engine, split so the main
// thread does only the cheap part: one check of every target (a stored record cell, no
// formula) that also yields what the loaded page shows at once, and the full builds (the
// engine's descriptors with the changed addresses, and apart from them the rows' overlay for
// every pasted cell), which run on any thread from the copies this object holds.
// A value; check on any thread, build on any thread; the copies are implicitly shared.

#include "Model/Cell.h"
#include "Model/CellAddress.h"
#include "Model/SpreadsheetSheet.h"
#include "Persistence/Repository/TableCellKey.h"
#include "Persistence/Window/TableDataWindow.h"
#include "Store/Context/TableCell.h"
#include "Store/EditEngine/CellValueEditDescriptor.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

namespace zavovoz {

struct PasteInput;

class PastedCellValues {
public:
    using CellUpdates = QHash<TableCellKey, std::optional<Cell>>;

    struct Check {
        qsizetype count = 0;
        TableCell selectionEnd { TableRow(1), 1 };
        CellUpdates shownOnPage; // the cells of the loaded page's records
    };
    struct Built {
        QList<CellValueEditDescriptor> descriptors; // in paste order
        QList<CellAddress> changed; // same order
    };

    // `input`'s targets are cells of `table`; `page`: the rows the grid has loaded.
    PastedCellValues(const PasteInput& input, SpreadsheetSheet table, const std::optional<TableDataWindow>& page);

    // None when some target is not a stored record cell or some text is a formula.
    std::optional<Check> check() const;
    Built build() const;
    // Every shown cell; `updatedAtText`: the time the table's updated-at fields show for the
    // pasted records.
    CellUpdates shownCells(const QString& updatedAtText) const;

private:
    bool takesColumn(qint64 column) const;
    std::optional<QUuid> recordAt(qint64 row) const;
    bool isOnPage(const QUuid& recordID) const;
    // Each pasted text whose target is a stored record cell, in paste order, with its record
    // and field; the other targets are passed over.
    template <typename Visit> void forEachStoredTarget(Visit&& visit) const
    {
        for (qsizetype row = 0; row < m_rows.size(); ++row) {
            const QStringList& texts = m_rows.at(row);
            const QList<TableCell>& targets = m_targets.value(row);
            for (qsizetype column = 0; column < texts.size() && column < targets.size(); ++column) {
                const CellAddress address = targets.at(column).address();
                const std::optional<QUuid> recordID = recordAt(address.row);
                if (recordID && takesColumn(address.column))
                    visit(address, texts.at(column), *recordID, m_table.fieldIDs().at(address.column - 1));
            }
        }
    }

    QList<QStringList> m_rows;
    QList<QList<TableCell>> m_targets;
    TableCell m_anchor;
    SpreadsheetSheet m_table;
    qint64 m_headerRows = 0;
    QSet<QUuid> m_shownRecords; // the loaded page's records
    std::vector<bool> m_takenColumns; // by column, 0 unused
};

} // namespace zavovoz
