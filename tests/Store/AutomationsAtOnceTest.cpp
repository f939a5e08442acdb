// The person's own edits of one record run its automations within the edit's call, on a real
// project file: a pasted cell, a pasted or typed link name, a cleared cell and a select picked
// in its picker each leave the automation's change, its undo step and its outcome in the
// status text before the event loop has had a turn.
#include "StoreFixture.h"

#include "Model/Automation/Automation.h"
#include "Store/AutomationRuns/AutomationPassApplier.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Views/StoreRecords.h"
#include "TestSupport/LinkedTablesFixture.h"
#include "TestSupport/StoreContextAccess.h"

#include <functional>

namespace zavovoz::testing {
namespace {

using Tables = LinkedTablesFixture;

class AutomationsAtOnce : public StoreFixture {
protected:
    static constexpr qint64 stage = 4;
    static constexpr qint64 note = 5;

    // The linked tables, Projects with a Stage select and a Note; an automation writes "ran"
    // into the Note of a Projects record whenever any of its fields changes.
    QUuid createProject()
    {
        Workbook workbook = tables.workbook();
        SpreadsheetSheet projects = workbook.sheets().at(0);
        projects.setColumnCountHint(note);
        projects.setFieldName(stage, QStringLiteral("Stage"));
        projects.mutableColumnTypes().insert(stage, SheetColumnType::singleSelect);
        projects.mutableFieldOptions().insert(
            stage, selectOptions({ QStringLiteral("To do"), QStringLiteral("Done") }));
        projects.setFieldName(note, QStringLiteral("Note"));
        projects.ensureStableIdentifiers();
        workbook.setActiveSheet(projects);

        AutomationAction step = AutomationAction::make();
        step.kind = AutomationActionKind::updateField;
        step.isSelected = true;
        step.targetFieldID = projects.fieldID(note);
        step.valueTemplate = QStringLiteral("ran");
        Automation automation;
        automation.id = QUuid::createUuid();
        automation.name = QStringLiteral("Mark changes");
        automation.isEnabled = true;
        automation.trigger.kind = AutomationTriggerKind::recordUpdated;
        automation.trigger.tableID = projects.id();
        automation.trigger.isSelected = true;
        automation.actions = { step };
        automation.action = step;
        workbook.setAutomations({ automation });
        return repository->createProject(workbook);
    }

    QString cellText(qint64 row, qint64 column) const { return store->workbook().activeSheet().rawValue(row, column); }

    Tables tables;
};

TEST_F(AutomationsAtOnce, EachEditOfOneRecordRunsItsAutomationsWithinItsCall)
{
    struct Case {
        const char* name;
        std::function<void(SpreadsheetStore&)> edit;
        QString outcome; // the edit's own status text, before the automation's
    };
    const Case cases[] = {
        { "a pasted cell",
            [](SpreadsheetStore& s) { s.editing().paste({ { QStringLiteral("Apollo 2") } }, ViewCell(2, 1)); },
            QStringLiteral("Pasted 1 row") },
        { "a pasted link name",
            [](SpreadsheetStore& s) { s.editing().paste({ { QStringLiteral("Bo") } }, ViewCell(2, Tables::owners)); },
            QStringLiteral("Linked 1 record") },
        { "a typed link name",
            [](SpreadsheetStore& s) { s.editing().setCellValue(QStringLiteral("Bo"), ViewCell(2, Tables::owners)); },
            QStringLiteral("Updated linked records") },
        { "a cleared cell",
            [](SpreadsheetStore& s) {
                storeContext(s).setSelectedCell(CellAddress(2, 1));
                storeContext(s).setSelectedRange(CellRange(CellAddress(2, 1), CellAddress(2, 1)));
                s.editing().clearSelection();
            },
            QStringLiteral("Cleared A2") },
        { "a select picked",
            [](SpreadsheetStore& s) {
                const SpreadsheetSheet& projects = s.workbook().activeSheet();
                const QList<SelectOption> options = projects.fieldOptions().value(stage).select->options;
                s.records().updateSelectCell({ options.at(1).id }, options, TableCell(TableRow(2), stage));
            },
            QStringLiteral("Updated select") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        const QUuid projectID = createProject();
        openLoaded(projectID);
        const qsizetype steps = store->undoStack().size();
        QStringList statusTexts;
        QObject::connect(store.get(), &SpreadsheetStore::statusTextChanged, store.get(),
            [&] { statusTexts.append(store->statusText()); });

        c.edit(*store);

        // Before the event loop has had a turn: the edit's step, then the automation's.
        EXPECT_EQ(cellText(2, note), QStringLiteral("ran"));
        EXPECT_EQ(cellText(3, note), QString());
        ASSERT_FALSE(statusTexts.isEmpty());
        EXPECT_EQ(statusTexts.constLast(), QStringLiteral("Ran automation")) << statusTexts.join(u'|').toStdString();
        EXPECT_TRUE(statusTexts.contains(c.outcome)) << statusTexts.join(u'|').toStdString();
        ASSERT_EQ(store->undoStack().size(), steps + 2);
        EXPECT_EQ(store->undoStack().last().actionName, QString::fromLatin1(AutomationPassApplier::undoActionName));

        save();
        EXPECT_EQ(reopenedProject(projectID).sheets().at(0).rawValue(2, note), QStringLiteral("ran"));
    }
}

} // namespace
} // namespace zavovoz::testing
