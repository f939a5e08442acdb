#pragma once
// Renaming the open project and its tables, adding a new table (or starting an untitled
// workbook when nothing is open), and the table names that never collide: "Table", then
// "Table 2", "Table 3", … compared exactly. Renames and new tables leave the project dirty and
// marked for a full save; a new table empties the undo history. While the whole workbook of a
// project opened from its shell is still loading, the change waits for it.
// Owned by its store; main thread only.

#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetSheet;
class StoreAreas;
class StoreContext;

class TableNaming {
public:
    TableNaming(StoreContext& store, StoreAreas& areas)
        : m_store(store)
        , m_areas(areas)
    {
    }

    void renameProject(const QString& name);
    // The table's name afterwards; none when editing is refused or the index is out of range.
    std::optional<QString> renameTable(qsizetype tableIndex, const QString& name);
    // The new table's id; none when editing is refused.
    std::optional<QUuid> newSpreadsheet();
    // The trimmed `name` (the next default name when blank), numbered past every other
    // table's name; the table at `excludingTableAt` does not count.
    QString uniqueTableName(const QString& name, std::optional<qsizetype> excludingTableAt = std::nullopt) const;
    QString nextDefaultTableName() const;
    // How the window starts on tables it was just given: A1 of the active table selected and
    // in the formula bar, the grid's cache dropped, the undo history emptied.
    void startAtFirstCell();

private:
    void renameCloudProject(const QString& name);
    void addStarterTable(const SpreadsheetSheet& starter);
    void startProjectSave();

    StoreContext& m_store;
    StoreAreas& m_areas;
};

} // namespace zavovoz
