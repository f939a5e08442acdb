#pragma once
// A real project file for the automations workspace: Tasks (Name, Status, a Done button; the
// record "Ada") and Log (Entry), opened in a store with its rows loaded, plus the automations
// a test starts with and small builders of triggers and steps.

#include "EventLoopWait.h"
#include "StoreFixture.h"

#include "Model/Workbook.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"

#include <QTimeZone>

namespace zavovoz::testing {

class AutomationsFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = builder().autosave(StoreBuilder::Autosave::longWaits).build();
        tasks = typedTable(QStringLiteral("Tasks"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Status"), SheetColumnType::text },
                { QStringLiteral("Done"), SheetColumnType::button } });
        tasks.setRowCountHint(2);
        tasks.mutableCells().insert(CellAddress(2, 1), Cell::fromRawValue(QStringLiteral("Ada")));
        tasks.ensureStableIdentifiers();
        log = typedTable(QStringLiteral("Log"), { { QStringLiteral("Entry"), SheetColumnType::text } });
        log.ensureStableIdentifiers();
    }

    // Opens the project with these automations and waits for the rows a step test samples.
    void open(const QList<Automation>& automations = {})
    {
        projectID = repository->createProject(Workbook(1, QStringLiteral("Work"), { tasks, log }, 0, automations, {}));
        openLoaded(projectID);
        ASSERT_TRUE(waitUntil(
            [&] {
                const std::optional<TableDataWindow> shown = store->activeTableDataWindow();
                return shown && !shown->rows.isEmpty();
            },
            30000));
    }

    QUuid name() const { return tasks.fieldID(1).value_or(QUuid()); }
    QUuid status() const { return tasks.fieldID(2).value_or(QUuid()); }
    QUuid done() const { return tasks.fieldID(3).value_or(QUuid()); }

    // A chosen trigger of the kind on Tasks.
    AutomationTrigger trigger(AutomationTriggerKind kind) const
    {
        AutomationTrigger made;
        made.kind = kind;
        if (kind != AutomationTriggerKind::webhookReceived)
            made.tableID = tasks.id();
        made.isSelected = true;
        return made;
    }
    // Writes `value` into Status of the trigger record.
    AutomationAction statusStep(const QString& value = QStringLiteral("seen")) const
    {
        AutomationAction step = StoreAutomationEditing::blankStep();
        step.isSelected = true;
        step.targetTableID = tasks.id();
        step.targetFieldID = status();
        step.valueTemplate = value;
        return step;
    }
    static AutomationAction step(AutomationActionKind kind, const QString& text = QStringLiteral("Hello"))
    {
        AutomationAction made = StoreAutomationEditing::blankStep();
        made.kind = kind;
        made.isSelected = true;
        made.valueTemplate = text;
        return made;
    }
    static Automation automation(const QString& name, const AutomationTrigger& trigger,
        const QList<AutomationAction>& steps, qint64 order = 0, qint64 createdSecond = 0)
    {
        Automation made;
        made.id = QUuid::createUuid();
        made.name = name;
        made.trigger = trigger;
        made.actions = steps;
        made.action = steps.isEmpty() ? StoreAutomationEditing::blankStep() : steps.first();
        made.order = order;
        made.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + createdSecond, QTimeZone::utc());
        made.updatedAt = made.createdAt;
        return made;
    }

    Automation stored(const QUuid& id) const
    {
        for (const Automation& automation : store->workbook().automations()) {
            if (automation.id == id)
                return automation;
        }
        return {};
    }
    bool exists(const QUuid& id) const { return !stored(id).id.isNull(); }

    SpreadsheetSheet tasks;
    SpreadsheetSheet log;
    QUuid projectID;
};

} // namespace zavovoz::testing
