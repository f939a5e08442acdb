#pragma once
// A store with a real project open from its file in a temporary folder: the table Tasks with a
// header row, fields Name, Group (single select), Tags (multiple select), Note, Count and Due,
// and three records. Saves by hand and reads the file back with a fresh repository.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Model/FieldOptions.h"
#include "Store/Views/StoreCalendar.h"
#include "Store/Views/StoreGallery.h"
#include "Store/Views/StoreKanban.h"
#include "Store/Views/StoreViews.h"
#include "Store/Views/StoreVisibleGrid.h"

#include <stdexcept>

namespace zavovoz::testing {

class ViewsFixture : public StoreFixture {
protected:
    enum Column : qint64 { name = 1, group, tags, note, count, due };

    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        open(tasksTable());
    }

    static SpreadsheetSheet tasksTable()
    {
        const QList<QPair<QString, SheetColumnType>> fields = {
            { QStringLiteral("Name"), SheetColumnType::text },
            { QStringLiteral("Group"), SheetColumnType::singleSelect },
            { QStringLiteral("Tags"), SheetColumnType::multiSelect },
            { QStringLiteral("Note"), SheetColumnType::text },
            { QStringLiteral("Count"), SheetColumnType::number },
            { QStringLiteral("Due"), SheetColumnType::date },
        };
        SpreadsheetSheet table = typedTable(QStringLiteral("Tasks"), fields);
        const QStringList names = { QStringLiteral("Pen"), QStringLiteral("Cup"), QStringLiteral("Ink") };
        const QStringList groups = { QStringLiteral("Open"), QStringLiteral("Done"), QStringLiteral("Open") };
        for (qsizetype i = 0; i < names.size(); ++i) {
            table.mutableCells().insert(CellAddress(i + 2, name), Cell::fromRawValue(names.at(i)));
            table.mutableCells().insert(CellAddress(i + 2, group), Cell::fromRawValue(groups.at(i)));
        }
        table.mutableFieldOptions().insert(group, selectOptions({ QStringLiteral("Open"), QStringLiteral("Done") }));
        table.mutableFieldOptions().insert(tags, selectOptions({ QStringLiteral("Red") }));
        table.ensureStableIdentifiers();
        return table;
    }

    // The table is the first and active one; `others` and the links come with it.
    void open(const SpreadsheetSheet& table, const QList<SpreadsheetSheet>& others = {},
        const QList<WorkbookRecordLink>& links = {})
    {
        projectID
            = repository->createProject(Workbook(1, QStringLiteral("Work"), QList { table } + others, 0, {}, links));
        store->openProject(projectID, QStringLiteral("Opened"));
        ASSERT_TRUE(waitUntil(
            [&] {
                return store->activeProjectID() == projectID && !store->isFullWorkbookLoading()
                    && store->workbook().activeSheet().recordsLoaded();
            },
            30000));
        store->setStatusText(QStringLiteral("Ready"));
    }

    void save()
    {
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved; }, 30000));
    }

    // The active table as the project file holds it after the store saved.
    SpreadsheetSheet savedTable()
    {
        save();
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadWorkbook(projectID).activeSheet();
    }

    StoreViews& views() { return store->views(); }
    StoreVisibleGrid& visibleGrid() { return store->visibleGrid(); }
    StoreKanban& kanban() { return store->kanban(); }
    StoreGallery& gallery() { return store->gallery(); }
    StoreCalendar& calendar() { return store->calendar(); }
    SpreadsheetSheet table() const { return store->workbook().activeSheet(); }
    SheetView activeView() const { return table().activeView(); }

    static const SheetView& viewNamed(const SpreadsheetSheet& sheet, const QString& viewName)
    {
        for (const SheetView& view : sheet.views()) {
            if (view.name == viewName)
                return view;
        }
        throw std::runtime_error("no such view");
    }

    // The parts of a view that decide which rows and columns it shows, and how wide.
    static void expectSameLayout(const SheetView& actual, const SheetView& expected)
    {
        EXPECT_EQ(actual.filters, expected.filters);
        EXPECT_EQ(actual.sorts, expected.sorts);
        EXPECT_EQ(actual.hiddenColumns, expected.hiddenColumns);
        EXPECT_EQ(actual.columnOrder, expected.columnOrder);
        EXPECT_EQ(actual.columnWidths, expected.columnWidths);
        EXPECT_EQ(actual.searchText, expected.searchText);
    }

    QUuid fieldOf(qint64 column) const { return table().fieldIDs().at(column - 1); }

    QUuid projectID;
};

} // namespace zavovoz::testing
