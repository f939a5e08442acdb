#pragma once
// Visible grids made by hand for the geometry suites, and a store on a real library file for
// the few tests that read their facts from the store.

#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Store/Views/VisibleGridCache.h"
#include "TestSupport/StoreContextAccess.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace zavovoz::testing {

// A visible grid showing the actual `rows` and `columns` in that order; widths keyed by display
// column, as the store's layout sheet keys them.
inline VisibleGridCache visibleGridOf(const QList<qint64>& rows, const QList<qint64>& columns,
    const QMap<qint64, double>& widths = {}, std::optional<qint64> displayRowCount = std::nullopt)
{
    VisibleGridCache cache;
    cache.grid.rows = rows;
    cache.grid.columns = columns;
    SpreadsheetSheet layout;
    layout.setColumnCountHint(columns.size());
    layout.setRowCountHint(displayRowCount.value_or(rows.size()));
    layout.setColumnWidths(widths);
    cache.grid.layoutSheet = layout;
    cache.grid.displayRowCount = displayRowCount ? displayRowCount : std::optional<qint64>(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        cache.rowDisplayIndexByActual.insert(rows.at(i), i + 1);
    for (qsizetype i = 0; i < columns.size(); ++i)
        cache.columnDisplayIndexByActual.insert(columns.at(i), i + 1);
    return cache;
}

inline QList<qint64> numbers(qint64 first, qint64 last)
{
    QList<qint64> list;
    for (qint64 n = first; n <= last; ++n)
        list.append(n);
    return list;
}

class GridStoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository = std::make_unique<ProjectRepository>(
            ProjectRepository::Location::libraryFile, folder.filePath(QStringLiteral("Library/library.db")));
        store = std::make_unique<SpreadsheetStore>(*repository, false, identity);
    }

    // One table, made active in a workbook of its own.
    void show(const SpreadsheetSheet& sheet)
    {
        storeContext(*store).setWorkbook(Workbook(1, QStringLiteral("Book"), { sheet }, 0, {}, {}));
    }

    static SpreadsheetSheet table(qint64 rows, qint64 columns, bool header, SpreadsheetSheet::CellMap cells = {})
    {
        const SheetView view = SheetView::makeDefault();
        return SpreadsheetSheet(QUuid::createUuid(), QStringLiteral("Items"), std::move(cells), rows, columns, {}, {},
            {}, {}, {}, header, { view }, view.id);
    }

    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
};

} // namespace zavovoz::testing
