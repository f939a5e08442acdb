// The selected cell keeps its record when the view reorders the table: a sort, a filter, a
// search, a switch of views, a hidden field, the rows read again. Each is walked on a library
// project smaller and larger than the size whose grid waits for the view's order off the main
// thread (it shows only a row past the records until then); after each the shown grid is typed
// into, and the formula bar, the selected record and the project file are read.
#include "GridKeysFixture.h"

#include "Model/Workbook.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Views/StoreViews.h"

#include <sqlite3.h>

#include <QScrollBar>

namespace zavovoz::testing {
namespace {

class GridSelectionReorderTest : public GridKeysFixture, public ::testing::WithParamInterface<qint64> {
protected:
    // Items under the fixture's fields, with the default view and one sorted by Name descending.
    void showItems(qint64 records)
    {
        SpreadsheetSheet table = makeTable(QStringLiteral("Items"), records);
        SheetView sorted = SheetView::makeDefault();
        sorted.id = sortedViewID;
        sorted.name = QStringLiteral("Last first");
        sorted.isDefault = false;
        sorted.sorts = { ViewSortRule { QUuid::createUuid(), name, ViewSortDirection::descending } };
        QList<SheetView> views = table.views();
        defaultViewID = views.first().id;
        views.append(sorted);
        table.setViews(views);
        projectID = repository->createProject(Workbook(1, QStringLiteral("Items"), { table }, 0, {}, {}));
        openProject(projectID);
        showGrid();
        grid().setConfirmationPresenter(presenter);
    }

    SpreadsheetSheet table() const { return store->workbook().activeSheet(); }
    QUuid recordOf(qint64 index) const { return table().recordIDs().at(index); }
    QUuid fieldOf(qint64 column) const { return table().fieldIDs().at(column - 1); }
    // The raw text of a record's field in the workbook.
    QString textOf(const QUuid& record, qint64 column) const
    {
        const std::optional<qint64> row = table().rowForRecordID(record);
        return row ? table().rawValue(*row, column) : QString();
    }

    // The page the grid shows is the one read for the active view as it stands.
    void waitForShownPage()
    {
        ASSERT_TRUE(waitFor(
            [&] {
                const std::optional<TableDataWindow>& page = store->activeTableDataWindow();
                return page && page->tableID == table().id() && !page->rows.isEmpty()
                    && !storeContext(*store).isLoadingActiveTableWindow();
            },
            60000));
        settle();
    }

    // The default view with nothing sorted, filtered, searched or hidden.
    void showPlainDefaultView()
    {
        store->views().selectView(defaultViewID);
        store->views().clearSorts();
        for (const ViewFilterRule& rule : table().activeView().filters)
            store->views().removeFilter(rule.id);
        store->views().setActiveViewSearchText(QString());
        store->views().showAllFields();
        waitForShownPage();
    }

    // Scrolls the plain view down to a record and clicks its cell, as a user picks it.
    void clickRecord(qint64 index, qint64 column)
    {
        const qint64 displayRow = index + 1;
        grid().verticalScrollBar()->setValue(int(double(displayRow - 6) * grid().layout().rowHeight));
        waitForShownPage();
        click(cellCentre(displayRow, column));
        grid().setFocus();
    }

    // Types over the selected cell with the grid's keys and commits with Return.
    void typeIntoSelection(const QString& text)
    {
        QTest::keyClicks(&grid(), text.left(1));
        settle();
        ASSERT_TRUE(grid().editors().editor());
        QTest::keyClicks(grid().editors().editor(), text.mid(1));
        QTest::keyClick(grid().editors().editor(), Qt::Key_Return);
        settle();
    }

    // How many records hold data, and the raw text of one record's field, as the file holds them.
    struct FileFacts {
        qint64 recordsWithData = 0;
        QHash<QUuid, QString> texts;
    };
    FileFacts fileFacts(const QList<std::pair<QUuid, qint64>>& cells)
    {
        const QString path = savedProjectFile(projectID);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        FileFacts facts;
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db,
            "SELECT COUNT(DISTINCT r.id) FROM records r JOIN cells c ON c.record_id = r.id AND c.deleted_at IS NULL "
            "WHERE r.deleted_at IS NULL AND c.raw_value IS NOT NULL AND c.raw_value <> ''",
            -1, &count, nullptr);
        if (count && sqlite3_step(count) == SQLITE_ROW)
            facts.recordsWithData = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        for (const auto& [record, column] : cells) {
            sqlite3_stmt* read = nullptr;
            sqlite3_prepare_v2(db,
                "SELECT c.raw_value FROM cells c WHERE c.deleted_at IS NULL AND c.record_id = ?1 AND c.field_id = ?2",
                -1, &read, nullptr);
            const QByteArray recordText = record.toString(QUuid::WithoutBraces).toUpper().toUtf8();
            const QByteArray fieldText = fieldOf(column).toString(QUuid::WithoutBraces).toUpper().toUtf8();
            sqlite3_bind_text(read, 1, recordText.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(read, 2, fieldText.constData(), -1, SQLITE_TRANSIENT);
            if (read && sqlite3_step(read) == SQLITE_ROW)
                facts.texts.insert(
                    record, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 0))));
            sqlite3_finalize(read);
        }
        sqlite3_close(db);
        return facts;
    }

    QUuid projectID;
    QUuid defaultViewID;
    const QUuid sortedViewID = QUuid::createUuid();
};

TEST_P(GridSelectionReorderTest, EveryReorderKeepsTheSelectedRecordAndTypingWritesIt)
{
    const qint64 records = GetParam();
    showItems(records);

    enum class Lands { onTheRecord, onTheFirstShownRecord };
    const struct Case {
        const char* what;
        std::function<void()> reorder;
        Lands lands;
        qint64 typedColumn; // the selected field is Notes
    } cases[] = {
        { "a sort", [&] { store->views().sortByColumn(name, ViewSortDirection::descending); }, Lands::onTheRecord,
            notes },
        { "a filter that passes the record",
            [&] {
                store->views().addFilter(amount);
                ViewFilterRule rule = table().activeView().filters.last();
                rule.operation = ViewFilterOperation::greaterThanOrEqual;
                rule.value = QStringLiteral("1000");
                store->views().updateFilter(rule);
            },
            Lands::onTheRecord, notes },
        { "a filter that leaves the record out",
            [&] {
                store->views().addFilter(amount);
                ViewFilterRule rule = table().activeView().filters.last();
                rule.operation = ViewFilterOperation::lessThan;
                rule.value = QStringLiteral("100");
                store->views().updateFilter(rule);
            },
            Lands::onTheFirstShownRecord, name },
        { "a search", [&] { store->views().setActiveViewSearchText(QStringLiteral("Item 2")); }, Lands::onTheRecord,
            notes },
        { "switching to a sorted view", [&] { store->views().selectView(sortedViewID); }, Lands::onTheRecord, notes },
        { "hiding another field", [&] { store->views().toggleColumnVisibility(due); }, Lands::onTheRecord, notes },
        // The record stays selected in the first field still shown.
        { "hiding its field", [&] { store->views().toggleColumnVisibility(notes); }, Lands::onTheRecord, name },
        { "the rows read again after a save", [&] { savedProjectFile(projectID); }, Lands::onTheRecord, notes },
    };

    QList<std::pair<QUuid, qint64>> typedCells;
    QHash<QUuid, QString> typedTexts;
    qint64 index = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showPlainDefaultView();
        index += 7;
        clickRecord(index, notes);
        const QUuid selected = recordOf(index);
        ASSERT_EQ(store->gridSession().selectedCellKey(), (TableCellKey { selected, fieldOf(notes) }));

        c.reorder();
        waitForShownPage();
        // The first record the view shows is the one at its first place.
        const QUuid expected
            = c.lands == Lands::onTheRecord ? selected : store->activeTableDataWindow()->rows.first().id;
        EXPECT_EQ(store->gridSession().selectedCellKey(), (TableCellKey { expected, fieldOf(c.typedColumn) }));
        EXPECT_EQ(store->gridSession().formulaText(), textOf(expected, c.typedColumn));

        const QString typed = QStringLiteral("typed after %1").arg(QString::fromUtf8(c.what));
        typeIntoSelection(typed);
        EXPECT_TRUE(waitFor([&] { return textOf(expected, c.typedColumn) == typed; }));
        // No record was made for it.
        EXPECT_EQ(table().recordIDs().size(), records);
        typedCells.append({ expected, c.typedColumn });
        typedTexts.insert(expected, typed);
    }

    const FileFacts file = fileFacts(typedCells);
    EXPECT_EQ(file.recordsWithData, records);
    for (const auto& [record, column] : typedCells)
        EXPECT_EQ(file.texts.value(record), typedTexts.value(record)) << textOf(record, name).toStdString();
}

INSTANTIATE_TEST_SUITE_P(OnBothSidesOfTheBackgroundOrder, GridSelectionReorderTest, ::testing::Values(3000, 5000),
    [](const ::testing::TestParamInfo<qint64>& info) {
        return QStringLiteral("Records%1").arg(info.param).toStdString();
    });

} // namespace
} // namespace zavovoz::testing
