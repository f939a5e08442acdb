/*
 * Stores a project with three automations and builds the steps and results that run-history tests
 * record against it. SetUp puts the automations into the content fixture's workbook, creates the
 * project from it and keeps the same workbook as `before`, the state tests hand over with their
 * runs. The rows are then read straight from the project's database, past the history's own
 * reader.
 */
#include "AutomationRunFixture.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

namespace zavovoz::testing {

void AutomationRunFixture::SetUp()
{
    setAge = automation(
        "Set age", { step(AutomationActionKind::updateField, "40", ProjectContentFixture::peopleField(2)) });
    notify = automation("Notify",
        { step(AutomationActionKind::showNotification,
            "Hello " + AutomationTemplateRenderer::fieldToken(ProjectContentFixture::peopleField(1))) });
    // Distinct orders let a query sorted by order_index return Set age, Notify and Gone in that
    // sequence.
    notify.order = 1;
    gone = automation("Gone", { step(AutomationActionKind::useAI, "Summarise") });
    gone.order = 2;
    Workbook workbook = ProjectContentFixture::richWorkbook();
    workbook.setAutomations({ setAge, notify, gone });
    project = repository.createProject(workbook);
    before = workbook;
}

Automation AutomationRunFixture::automation(const QString& name, const QList<AutomationAction>& steps)
{
    Automation made;
    made.id = UuidText::createOrdered();
    made.name = name;
    made.isEnabled = true;
    made.trigger.kind = AutomationTriggerKind::recordUpdated;
    made.trigger.tableID = ProjectContentFixture::peopleID();
    made.trigger.isSelected = true;
    // `steps` must not be empty, since constFirst needs an element; `action` repeats the first
    // step.
    made.action = steps.constFirst();
    made.actions = steps;
    made.createdAt = made.updatedAt = TimeStamps::fromMilliseconds(startedMs - 60'000);
    return made;
}

AutomationAction AutomationRunFixture::step(
    AutomationActionKind kind, const QString& valueTemplate, std::optional<QUuid> field, std::optional<QUuid> table)
{
    AutomationAction made = AutomationAction::make();
    made.kind = kind;
    made.valueTemplate = valueTemplate;
    made.targetFieldID = field;
    made.targetTableID = table;
    made.isSelected = true;
    return made;
}

AutomationRunResult AutomationRunFixture::result(
    const Automation& automation, AutomationRunStatus status, const QString& message, const QUuid& record)
{
    AutomationRunResult made;
    made.automationID = automation.id;
    // The suffix makes this name differ from the stored one, so a row reading "Set age" shows that
    // the stored name was written.
    made.automationName = automation.name + " (at run time)";
    made.action = automation.actions.constFirst();
    made.status = status;
    made.message = message;
    made.trigger = AutomationRunTrigger::make(AutomationRunEventKind::recordUpdated, ProjectContentFixture::peopleID(),
        std::nullopt, std::nullopt, std::nullopt, record, 0);
    return made;
}

ProjectDatabase AutomationRunFixture::openDatabase() const
{
    return repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
}

QStringList AutomationRunFixture::runRows(const QString& columns) const
{
    QStringList rows;
    // The temporary database lives until the end of this full expression, so the connection stays
    // open while the callback runs.
    openDatabase().connection().query(
        "SELECT " + columns + " FROM automation_runs ORDER BY rowid", {}, [&](const SqliteRow& row) {
            QStringList values;
            // Integers and texts print alike: a stored 40 and a stored "40" both give 40.
            for (int column = 0; column < row.columnCount(); ++column)
                values.append(row.value(column).isNull()                      ? QStringLiteral("NULL")
                        : row.value(column).type() == SqlValue::Type::integer ? QString::number(row.integer(column))
                                                                              : row.text(column));
            rows.append(values.join('|'));
        });
    return rows;
}

} // namespace zavovoz::testing
