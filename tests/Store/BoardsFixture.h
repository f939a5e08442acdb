#pragma once
// The views fixture with a second table made for the board views: Name, Status (single select
// "To do", "Review", "Done"), Note, Owner, Priority, Extra and Due (date), with a header row,
// opened from its own project file. Records are added by the test, by row.

#include "TestSupport/StoreContextAccess.h"
#include "ViewsFixture.h"

#include <functional>

namespace zavovoz::testing {

class BoardsFixture : public ViewsFixture {
protected:
    enum BoardColumn : qint64 { title = 1, status, remark, owner, priority, extra, day };

    static SpreadsheetSheet boardTable(const QList<QStringList>& records)
    {
        const QList<QPair<QString, SheetColumnType>> fields = {
            { QStringLiteral("Name"), SheetColumnType::text },
            { QStringLiteral("Status"), SheetColumnType::singleSelect },
            { QStringLiteral("Note"), SheetColumnType::text },
            { QStringLiteral("Owner"), SheetColumnType::text },
            { QStringLiteral("Priority"), SheetColumnType::text },
            { QStringLiteral("Extra"), SheetColumnType::text },
            { QStringLiteral("Due"), SheetColumnType::date },
        };
        SpreadsheetSheet table = typedTable(QStringLiteral("Board"), fields);
        table.setRowCountHint(std::max<qint64>(records.size() + 1, 32));
        for (qsizetype r = 0; r < records.size(); ++r) {
            for (qsizetype c = 0; c < records.at(r).size(); ++c) {
                if (!records.at(r).at(c).isEmpty())
                    table.mutableCells().insert(CellAddress(r + 2, c + 1), Cell::fromRawValue(records.at(r).at(c)));
            }
        }
        table.mutableFieldOptions().insert(
            status, selectOptions({ QStringLiteral("To do"), QStringLiteral("Review"), QStringLiteral("Done") }));
        table.ensureStableIdentifiers();
        return table;
    }

    // The active view changed as a board view's own edits change it.
    void editActiveView(const std::function<void(SheetView&)>& change)
    {
        StoreContextAccess::changeActiveView(*store, change);
    }

    QUuid optionOf(const QString& label) const
    {
        const FieldOptions options = table().fieldOptions().value(status);
        for (const SelectOption& option : options.select->options) {
            if (option.label == label)
                return option.id;
        }
        return {};
    }

    static QStringList titles(const QList<KanbanCard>& cards)
    {
        QStringList names;
        for (const KanbanCard& card : cards)
            names.append(card.title);
        return names;
    }
};

} // namespace zavovoz::testing
