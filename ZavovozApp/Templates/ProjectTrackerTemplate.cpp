#include "Templates/ProjectTrackerTemplate.h"

#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"

namespace zavovoz {

namespace {
// The names of this template alone: every template builds tables of the same names.
namespace projectTracker {

using Type = SheetColumnType;

TemplateTableDeclaration gettingStartedTable()
{
    TemplateTableDeclaration gettingStarted { "Getting started",
        {
            { "Name" },
            { "Description" },
            { "Section", Type::singleSelect, { "Work", "Management" } },
            { "ID", Type::number },
        },
        {
            { "Plan the work", "Create projects, break them into tasks, and assign owners.", "Work", "1" },
            { "Manage staffing", "Use availability and task status to see where attention is needed.", "Management",
                "2" },
        } };
    return gettingStarted;
}

TemplateTableDeclaration peopleTable()
{
    TemplateTableDeclaration people { "People",
        {
            { "Name" },
            { "Availability", Type::number },
            { "Type", Type::singleSelect, { "Full time", "Contractor" } },
            { "Role", Type::singleSelect, { "Engineering", "Design", "Product", "Research" } },
            { "Tasks", TemplateLinkDeclaration { "Tasks", 2, TemplateLinkCount::several, 1 } },
            { "Bio" },
            { "Slack DM URL" },
        },
        {
            { "Juno Castell", "100", "Full time", "Product", "", "Owns planning, scope, and launch decisions.",
                "slack://user?team=T123&id=UAVA" },
            { "Teo Lindqvist", "80", "Full time", "Engineering", "",
                "Builds product features and reviews implementation risk.", "slack://user?team=T123&id=UNOA" },
            { "Rosa Quill", "60", "Contractor", "Design", "", "Designs user flows, visuals, and research artifacts.",
                "slack://user?team=T123&id=UMIN" },
            { "Leo Grant", "50", "Contractor", "Research", "", "Coordinates customer interviews and testing sessions.",
                "slack://user?team=T123&id=ULEO" },
        } };
    return people;
}

TemplateTableDeclaration projectsTable()
{
    TemplateTableDeclaration projects { "Projects",
        {
            { "Project" },
            { "Tasks", TemplateLinkDeclaration { "Tasks", 3, TemplateLinkCount::several, 1 } },
            { "Start date", Type::date },
            { "End date", Type::date },
            { "Total tasks", Type::number },
            { "No. assigned tasks", Type::number },
            { "No. done tasks", Type::number },
            { "% of tasks staffed", Type::formula },
            { "% Done", Type::formula },
            { "Duration (days)", Type::formula },
            { "Duration (days with unit)", Type::formula },
        },
        {
            { "Website launch", "", "2026-06-03", "2026-06-21", "4", "4", "1", "100%", "25%", "18", "18d" },
            { "Mobile beta", "", "2026-06-01", "2026-06-18", "2", "2", "1", "100%", "50%", "17", "17d" },
            { "Customer research", "", "2026-05-27", "2026-06-14", "2", "2", "0", "100%", "0%", "18", "18d" },
        } };
    return projects;
}

// Columns 2, 3, 9, 12 and 13 stay empty: links, the lookup and two formula fields.
TemplateTableDeclaration tasksTable()
{
    TemplateTableDeclaration tasks { "Tasks",
        {
            { "Task" },
            { "Assignee", TemplateLinkDeclaration { "People", 5, TemplateLinkCount::one, 1 } },
            { "Project", TemplateLinkDeclaration { "Projects", 2, TemplateLinkCount::one, 1 } },
            { "Status", Type::singleSelect, { "To do", "In progress", "Done" } },
            { "Start", Type::date },
            { "Deadline", Type::date },
            { "Duration", Type::number },
            { "Daily time required", Type::number },
            { "Availability", TemplateLookupDeclaration { 2, 2 } },
            { "Description" },
            { "Range", Type::formula },
            { "Is Overdue", Type::formula },
            { "Is Complete", Type::formula },
            { "Order", Type::number },
            { "Predecessors", TemplateLinkDeclaration { "Tasks", 16, TemplateLinkCount::several, 1 } },
            { "Successors", TemplateLinkDeclaration { "Tasks", 15, TemplateLinkCount::several, 1 } },
            { "Next action" },
            { "Create handoff", TemplateButtonDeclaration { "Handoff" } },
            { "Suggest next action", TemplateButtonDeclaration { "Suggest" } },
        },
        {
            { "Define launch scope", "", "", "Done", "2026-06-03", "2026-06-05", "2", "20", "",
                "Confirm the launch goals, timeline, and decision makers.", "06-03 -> 06-05", "", "", "1" },
            { "Design landing page", "", "", "In progress", "2026-06-06", "2026-06-12", "6", "50", "",
                "Produce final page designs and responsive states.", "06-06 -> 06-12", "", "", "2" },
            { "Build signup flow", "", "", "To do", "2026-06-13", "2026-06-21", "8", "60", "",
                "Implement the form, validation, and confirmation flow.", "06-13 -> 06-21", "", "", "3" },
            { "QA launch checklist", "", "", "To do", "2026-06-18", "2026-06-21", "3", "40", "",
                "Run the pre-launch checklist and record blockers.", "06-18 -> 06-21", "", "", "4" },
            { "Plan beta milestones", "", "", "Done", "2026-06-01", "2026-06-04", "3", "30", "",
                "Define the first beta scope and release milestones.", "06-01 -> 06-04", "", "", "1" },
            { "Implement onboarding", "", "", "In progress", "2026-06-05", "2026-06-18", "13", "55", "",
                "Build the first-run setup and empty states.", "06-05 -> 06-18", "", "", "2" },
            { "Interview customers", "", "", "In progress", "2026-05-27", "2026-06-07", "11", "35", "",
                "Schedule and run interviews with target customers.", "05-27 -> 06-07", "", "", "1" },
            { "Synthesize insights", "", "", "To do", "2026-06-08", "2026-06-14", "6", "45", "",
                "Summarize findings and identify product changes.", "06-08 -> 06-14", "", "", "2" },
        } };
    return tasks;
}

QList<TemplateTableDeclaration> tables()
{
    return { gettingStartedTable(), peopleTable(), projectsTable(), tasksTable() };
}

const QList<TemplateLinkGroup> links {
    { "Tasks", 2,
        {
            { "Define launch scope", { "Juno Castell" } },
            { "Design landing page", { "Rosa Quill" } },
            { "Build signup flow", { "Teo Lindqvist" } },
            { "QA launch checklist", { "Leo Grant" } },
            { "Plan beta milestones", { "Juno Castell" } },
            { "Implement onboarding", { "Teo Lindqvist" } },
            { "Interview customers", { "Leo Grant" } },
            { "Synthesize insights", { "Rosa Quill" } },
        } },
    { "Tasks", 3,
        {
            { "Define launch scope", { "Website launch" } },
            { "Design landing page", { "Website launch" } },
            { "Build signup flow", { "Website launch" } },
            { "QA launch checklist", { "Website launch" } },
            { "Plan beta milestones", { "Mobile beta" } },
            { "Implement onboarding", { "Mobile beta" } },
            { "Interview customers", { "Customer research" } },
            { "Synthesize insights", { "Customer research" } },
        } },
    { "Tasks", 15,
        {
            { "Design landing page", { "Define launch scope" } },
            { "Build signup flow", { "Design landing page" } },
            { "QA launch checklist", { "Build signup flow" } },
            { "Implement onboarding", { "Plan beta milestones" } },
            { "Synthesize insights", { "Interview customers" } },
        } },
};

QList<Automation> automations(const TemplateBlueprint& blueprint)
{
    const QUuid tasks = blueprint.tableID(u"Tasks");
    const auto field = [&](qint64 column) { return blueprint.fieldID(u"Tasks", column); };
    const auto token = [&](qint64 column) { return blueprint.fieldToken(u"Tasks", column); };

    const Automation handoff = makeTemplateAutomation("Create task handoff", TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, tasks, field(18)),
        { makeTemplateStep(AutomationActionKind::createRecord, tasks, std::nullopt, {},
            {
                { field(1), "Follow up: " + token(1) },
                { field(4), "To do" },
                { field(6), token(6) },
                { field(10), "Handoff from " + token(1) + ": " + token(10) },
            }) },
        0);

    const AutomationAction suggest = makeTemplateStep(AutomationActionKind::useAI, std::nullopt, std::nullopt,
        "Turn this task into one clear next action for the assignee.\n\nTask: " + token(1) + "\nAssignee: " + token(2)
            + "\nProject: " + token(3) + "\nStatus: " + token(4) + "\nDeadline: " + token(6)
            + "\nDescription: " + token(10) + "\nPredecessors: " + token(15));
    const Automation summarize = makeTemplateAutomation("Summarize next action", TemplateAutomationState::enabled,
        makeTemplateTrigger(AutomationTriggerKind::buttonClick, tasks, field(19)),
        { suggest,
            makeTemplateStep(AutomationActionKind::updateField, tasks, field(17), templateOutputToken(suggest.id)) },
        1);

    const Automation overdue = makeTemplateAutomation("Flag overdue tasks", TemplateAutomationState::disabled,
        makeTemplateTrigger(AutomationTriggerKind::recordMatchesConditions, tasks, std::nullopt,
            {
                { field(4), ViewFilterOperation::notEquals, "Done" },
                { field(6), ViewFilterOperation::lessThan, "{{today}}" },
            }),
        { makeTemplateStep(AutomationActionKind::showNotification, std::nullopt, std::nullopt,
            "Task needs attention: " + token(1) + " was due " + token(6) + ".") },
        2);
    return { handoff, summarize, overdue };
}

} // namespace projectTracker
} // namespace

TemplateModel ProjectTrackerTemplate::makeTemplateModel()
{
    using namespace projectTracker;
    const TemplateBlueprint blueprint(tables());
    return assembleTemplateModel(
        "Project Tracker", blueprint.makeSheets(), 0, automations(blueprint), blueprint.makeLinks(links));
}

} // namespace zavovoz
