#pragma once
// A saved project for the edits of many cells: Items (header row; text, number, select, file,
// link and text fields; three records with data) and People, its link target. The store has
// a clipboard of its own that can be told to refuse writes; helpers open, save and reopen the
// project file and wait for bulk edits to end.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Services/Clipboard.h"
#include "Store/Undo/StoreUndoHistory.h"
#include "TestSupport/StoreContextAccess.h"

namespace zavovoz::testing {

class TestClipboard final : public Clipboard {
public:
    bool refuses = false;
    std::optional<QString> text;
    QString written; // the HTML form of the last write
    bool setContents(const QString& plainText, const QString& htmlText) override
    {
        if (refuses)
            return false;
        text = plainText;
        written = htmlText;
        ++changes;
        return true;
    }
    std::optional<QString> plainText() const override { return text; }
    std::optional<QString> html() const override { return written.isEmpty() ? std::nullopt : std::optional(written); }
    quint64 changeCount() const override { return changes; }
    quint64 changes = 0;
};

class CellBatchFixture : public StoreFixture {
protected:
    enum Column : qint64 { name = 1, qty, status, files, owner, notes };

    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).clipboard(clipboard).build();
    }

    static SpreadsheetSheet peopleTable()
    {
        SpreadsheetSheet table
            = typedTable(QStringLiteral("People"), { { QStringLiteral("Name"), SheetColumnType::text } });
        table.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ana")));
        table.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Bo")));
        table.ensureStableIdentifiers();
        return table;
    }

    static SpreadsheetSheet itemsTable(const SpreadsheetSheet& people)
    {
        SpreadsheetSheet table = typedTable(QStringLiteral("Items"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Qty"), SheetColumnType::number },
                { QStringLiteral("Status"), SheetColumnType::singleSelect },
                { QStringLiteral("Files"), SheetColumnType::file },
                { QStringLiteral("Owner"), SheetColumnType::linkedRecord },
                { QStringLiteral("Notes"), SheetColumnType::text } });
        table.ensureStableIdentifiers();
        const QList<QStringList> rows = { { "Pen", "3", "Open" }, { "Cup", "5", "Done" }, { "Mug", "", "" } };
        for (qsizetype r = 0; r < rows.size(); ++r) {
            for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
                if (!rows.at(r).at(c).isEmpty())
                    table.mutableCells().insert(CellAddress(r + 2, c + 1), Cell::fromRawValue(rows.at(r).at(c)));
            }
        }
        table.mutableFieldOptions().insert(status, selectOptions({ QStringLiteral("Open"), QStringLiteral("Done") }));
        FieldOptions link;
        link.linkedRecord = LinkedRecordFieldOptions(people.id(), std::nullopt, true, people.fieldID(1));
        table.mutableFieldOptions().insert(owner, link);
        return table;
    }

    // Creates the project and opens it whole in the store.
    QUuid openProject()
    {
        const SpreadsheetSheet people = peopleTable();
        projectID = repository->createProject(
            Workbook(1, QStringLiteral("Stock"), { itemsTable(people), people }, 0, {}, {}));
        store->openProject(projectID, QStringLiteral("Opened"));
        const bool opened = waitUntil(
            [&] {
                return store->activeProjectID() == projectID && !store->isFullWorkbookLoading()
                    && store->workbook().activeSheet().recordsLoaded();
            },
            30000);
        EXPECT_TRUE(opened);
        return projectID;
    }

    // Waits until no bulk edit is pending or running.
    bool waitForBulkEdits()
    {
        return waitUntil(
            [&] {
                return !store->gridSession().bulkTableEditState() && !storeAreas(*store).localSaveQueue().isDraining();
            },
            30000);
    }

    void save()
    {
        ASSERT_TRUE(waitForBulkEdits());
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved; }, 30000));
    }

    // The table as a fresh repository reads it from the project file.
    SpreadsheetSheet stored(const QString& tableName = QStringLiteral("Items")) const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        const Workbook workbook = fresh.loadWorkbook(projectID);
        for (const SpreadsheetSheet& sheet : workbook.sheets()) {
            if (sheet.name() == tableName)
                return sheet;
        }
        throw std::runtime_error("no such table");
    }

    SpreadsheetSheet items() const { return store->workbook().activeSheet(); }

    void select(const CellAddress& from, const CellAddress& to)
    {
        storeContext(*store).setSelectedCell(from);
        storeContext(*store).setSelectedRange(CellRange::asWritten(from, to));
    }

    // Undoes the newest step.
    void undo()
    {
        ASSERT_FALSE(store->undoStack().isEmpty());
        const SheetCommand last = store->undoStack().last();
        ASSERT_TRUE(storeAreas(*store).undoHistory().undo(last));
    }

    std::shared_ptr<TestClipboard> clipboard = std::make_shared<TestClipboard>();
    QUuid projectID;
};

} // namespace zavovoz::testing
