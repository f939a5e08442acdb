#pragma once
// The workspace fixture with a "Tasks" project made for the kanban board: Name, Status (single
// select over the given options), Estimate (number), Owner, Files (file) and Done (boolean),
// with a header row; the records given by name and status, in order; a grid view "All" and a
// kanban view "Board" grouped by Status, which is active.

#include "WorkspaceFixture.h"

#include "Model/Cell.h"
#include "Model/FieldOptions.h"
#include "Model/SheetView.h"
#include "Support/UuidText.h"

#include <QStringList>

namespace zavovoz::testing {

class KanbanFixture : public WorkspaceFixture {
protected:
    enum TaskColumn : qint64 { name = 1, status, estimate, owner, files, done };

    struct Task {
        QString name;
        QString status;
        QString estimate = {};
    };

    QUuid createTasks(const QList<Task>& tasks,
        const QStringList& options = { QStringLiteral("To do"), QStringLiteral("In progress"), QStringLiteral("Done") })
    {
        SpreadsheetSheet table;
        table.setId(UuidText::createOrdered());
        table.setName(QStringLiteral("Tasks"));
        table.setUsesHeaderRow(true);
        const QList<QPair<QString, SheetColumnType>> fields = {
            { QStringLiteral("Name"), SheetColumnType::text },
            { QStringLiteral("Status"), SheetColumnType::singleSelect },
            { QStringLiteral("Estimate"), SheetColumnType::number },
            { QStringLiteral("Owner"), SheetColumnType::text },
            { QStringLiteral("Files"), SheetColumnType::file },
            { QStringLiteral("Done"), SheetColumnType::boolean },
        };
        table.setColumnCountHint(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            table.setFieldName(i + 1, fields.at(i).first);
            table.mutableColumnTypes().insert(i + 1, fields.at(i).second);
        }
        for (qsizetype r = 0; r < tasks.size(); ++r) {
            const Task& task = tasks.at(r);
            table.mutableCells().insert(CellAddress(r + 2, name), Cell::fromRawValue(task.name));
            if (!task.status.isEmpty())
                table.mutableCells().insert(CellAddress(r + 2, status), Cell::fromRawValue(task.status));
            if (!task.estimate.isEmpty())
                table.mutableCells().insert(CellAddress(r + 2, estimate), Cell::fromRawValue(task.estimate));
            table.mutableCells().insert(CellAddress(r + 2, owner), Cell::fromRawValue(QStringLiteral("Ada")));
        }
        table.setRowCountHint(std::max<qint64>(tasks.size() + 1, 24));
        QList<SelectOption> choices;
        for (const QString& label : options)
            choices.append(SelectOption(QUuid::createUuid(), label));
        FieldOptions select;
        select.select = SelectFieldOptions(choices);
        table.mutableFieldOptions().insert(status, select);
        table.ensureStableIdentifiers();

        SheetView all = SheetView::makeDefault();
        all.name = QStringLiteral("All");
        all.isDefault = true;
        SheetView board = SheetView::makeDefault();
        board.name = QStringLiteral("Board");
        board.isDefault = false;
        board.type = SheetViewType::kanban;
        board.kanban.groupFieldID = table.fieldIDs().at(status - 1);
        table.setViews({ all, board });
        table.setActiveViewID(board.id);
        tasksBoardViewID = board.id;
        return repository->createProject(Workbook(1, QStringLiteral("Tasks project"), { table }, 0, {}, {}));
    }

    SpreadsheetSheet tasks() const { return store->workbook().activeSheet(); }
    QUuid recordOf(const QString& taskName) const
    {
        for (qint64 row = 2; row <= tasks().rowCountHint(); ++row) {
            if (tasks().rawValue(row, name) == taskName)
                return *tasks().recordID(row);
        }
        return {};
    }
    qint64 rowOf(const QString& taskName) const { return *tasks().rowForRecordID(recordOf(taskName)); }
    QUuid fieldID(qint64 column) const { return tasks().fieldIDs().at(column - 1); }

    QUuid tasksBoardViewID;
};

} // namespace zavovoz::testing
