#pragma once
// A store with a real library project open whose table "Items" has a header row and six
// records, for the bulk edits that go through the table edit engine: pasting, waiting until
// the engine's work has settled, and reading one cell as the workbook, the file and the
// grid's loaded rows each hold it.

#include "AutomationPassRecorder.h"
#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Persistence/Connections/ProjectWriteGateRegistry.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Store/Editing/BulkTableEdits.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Support/UuidText.h"
#include "TestSupport/StoreContextAccess.h"

#include <mutex>

namespace zavovoz::testing {

class BulkEditFixture : public StoreFixture {
protected:
    enum Column : qint64 { name = 1, amount, status, note, owner };
    static constexpr qint64 recordCount = 6;

    using Pass = AutomationPass;

    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder()
                    .autosave(StoreBuilder::Autosave::longWaits)
                    .automations([this](StoreContext&) { return std::make_unique<AutomationPassRecorder>(passes); })
                    .build();
        const SpreadsheetSheet people = peopleTable();
        projectID = repository->createProject(
            Workbook(1, QStringLiteral("Stock"), { itemsTable(people), people }, 0, {}, {}));
        openLoaded(projectID);
        ASSERT_TRUE(waitUntil([&] { return shownRowsLoaded(); }, 30000));
        dbPath = repository->projectLocation(projectID).dbPath;
    }

    static SpreadsheetSheet peopleTable()
    {
        SpreadsheetSheet table
            = typedTable(QStringLiteral("People"), { { QStringLiteral("Name"), SheetColumnType::text } });
        table.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ana")));
        table.mutableCells().insert(CellAddress(3, 1), Cell::fromRawValue(QStringLiteral("Ben")));
        table.ensureStableIdentifiers();
        return table;
    }

    // Owner links to People, several records a cell.
    static SpreadsheetSheet itemsTable(const SpreadsheetSheet& people)
    {
        SpreadsheetSheet table = typedTable(QStringLiteral("Items"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Amount"), SheetColumnType::number },
                { QStringLiteral("Status"), SheetColumnType::singleSelect },
                { QStringLiteral("Note"), SheetColumnType::text },
                { QStringLiteral("Owner"), SheetColumnType::linkedRecord } });
        table.setRowCountHint(recordCount + 1);
        for (qint64 record = 1; record <= recordCount; ++record) {
            table.mutableCells().insert(
                CellAddress(record + 1, name), Cell::fromRawValue(QStringLiteral("Item %1").arg(record)));
            table.mutableCells().insert(CellAddress(record + 1, amount), Cell::fromRawValue(QString::number(record)));
        }
        table.mutableFieldOptions().insert(status, selectOptions({ QStringLiteral("Open"), QStringLiteral("Done") }));
        FieldOptions link;
        link.linkedRecord = LinkedRecordFieldOptions(people.id(), std::nullopt, true, people.fieldID(1));
        table.mutableFieldOptions().insert(owner, link);
        table.ensureStableIdentifiers();
        return table;
    }

    // Texts row by row from (row, column) on, targets in the same shape.
    static PasteInput pasteAt(qint64 row, qint64 column, const QList<QStringList>& rows, const QString& status = {})
    {
        PasteInput input;
        input.rows = rows;
        input.anchorRow = row;
        input.anchorColumn = column;
        input.statusText = status.isEmpty() ? QStringLiteral("Pasted cells") : status;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QList<CellAddress> targets;
            for (qsizetype c = 0; c < rows.at(r).size(); ++c)
                targets.append(CellAddress(row + r, column + c));
            input.targets.append(targets);
        }
        return input;
    }

    bool settled() const
    {
        return !store->gridSession().bulkTableEditState() && !storeAreas(*store).bulkEdits().isApplying()
            && storeAreas(*store).localSaveQueue().localProjectSaveQueue().isEmpty()
            && !storeAreas(*store).localSaveQueue().isDraining();
    }
    void waitSettled()
    {
        ASSERT_TRUE(waitUntil([&] { return settled(); }, 30000));
    }
    // Every save asked for has been written.
    void saveAll()
    {
        bool saved = false;
        store->saveProject([&] { saved = true; });
        ASSERT_TRUE(waitUntil([&] { return saved && settled(); }, 30000));
    }

    QString memoryRaw(qint64 row, qint64 column) const { return store->workbook().activeSheet().rawValue(row, column); }
    QString storedRaw(qint64 row, qint64 column) const
    {
        const ProjectRepository fresh(ProjectRepository::Location::libraryFile, repository->libraryPath());
        return fresh.loadWorkbook(projectID).activeSheet().rawValue(row, column);
    }
    // Read straight from the project file, so it can be read while the library is locked.
    QString fileRaw(qint64 row, qint64 column) const
    {
        const SpreadsheetSheet table = store->workbook().activeSheet();
        SqliteConnection project = SqliteConnection::open(dbPath);
        QString raw;
        project.queryFirst(QStringLiteral("SELECT raw_value FROM cells WHERE record_id = ?1 AND field_id = ?2 "
                                          "AND deleted_at IS NULL"),
            { SqlValue(UuidText::format(*table.recordID(row))), SqlValue(UuidText::format(*table.fieldID(column))) },
            [&](const SqliteRow& found) { raw = found.text(0); });
        return raw;
    }
    bool shownRowsLoaded() const
    {
        const std::optional<TableDataWindow>& window = store->activeTableDataWindow();
        return window && window->rows.size() >= recordCount;
    }
    // The raw text the grid's loaded rows show at a record cell; empty without a cell.
    QString shownRaw(qint64 row, qint64 column) const
    {
        const std::optional<TableDataWindow>& window = store->activeTableDataWindow();
        const std::optional<QUuid> field = store->workbook().activeSheet().fieldID(column);
        if (!window || !field)
            return QStringLiteral("<no rows>");
        for (const TableDataRow& shown : window->rows) {
            if (shown.displayIndex == row - 2)
                return shown.cellsByFieldID.value(*field).rawValue;
        }
        return QStringLiteral("<no row>");
    }
    // Workbook, file and rows hold the same text at each address (the rows once reloaded).
    void expectAgreement(const QList<CellAddress>& addresses)
    {
        ASSERT_TRUE(waitUntil([&] {
            for (const CellAddress& address : addresses) {
                if (shownRaw(address.row, address.column) != memoryRaw(address.row, address.column))
                    return false;
            }
            return true;
        }));
        for (const CellAddress& address : addresses) {
            SCOPED_TRACE(address.a1Reference().toStdString());
            EXPECT_EQ(storedRaw(address.row, address.column), memoryRaw(address.row, address.column));
            EXPECT_EQ(shownRaw(address.row, address.column), memoryRaw(address.row, address.column));
        }
    }

    // Holds the project file's write gate, so the engine's write waits until it is released.
    std::unique_lock<ProjectWriteGate> holdWriteGate()
    {
        return std::unique_lock<ProjectWriteGate>(ProjectWriteGateRegistry::gate(dbPath));
    }
    void waitUntilApplying()
    {
        ASSERT_TRUE(waitUntil([&] { return storeAreas(*store).bulkEdits().isApplying(); }));
    }

    QList<Pass> passes;
    QUuid projectID;
    QString dbPath;
};

} // namespace zavovoz::testing
