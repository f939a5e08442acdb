#pragma once
// A stored project for run-history tests: the People and Projects tables of the content
// fixture (Projects.Owner links Apollo to Ada and Grace, Zeus to Grace) with automations whose
// steps aim at People, and builders of run results.

#include "ProjectContentFixture.h"

#include "Model/Automation/AutomationRunResult.h"
#include "Persistence/Repository/ProjectRepository.h"

#include <gtest/gtest.h>

namespace zavovoz::testing {

class AutomationRunFixture : public ::testing::Test {
protected:
    static constexpr qint64 startedMs = 1'700'000'000'000;

    void SetUp() override;

    static QUuid peopleID() { return ProjectContentFixture::peopleID(); }
    static QUuid projectsID() { return ProjectContentFixture::projectsID(); }
    static QUuid ada() { return ProjectContentFixture::personRecord(0); } // People row 2
    static QUuid age() { return ProjectContentFixture::peopleField(2); } // People column 2, "36" for Ada

    // An enabled automation on People record updates with the given steps.
    static Automation automation(const QString& name, const QList<AutomationAction>& steps);
    // A selected step; update-field steps aim at `field` of People when given.
    static AutomationAction step(AutomationActionKind kind, const QString& valueTemplate,
        std::optional<QUuid> field = std::nullopt, std::optional<QUuid> table = std::nullopt);
    // A result of the automation's first step for a record update of `record`.
    static AutomationRunResult result(const Automation& automation, AutomationRunStatus status, const QString& message,
        const QUuid& record = ProjectContentFixture::personRecord(0));

    ProjectDatabase openDatabase() const;
    // The columns of every run row, '|' between them, NULL as "NULL", in insertion order.
    QStringList runRows(const QString& columns) const;

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    Workbook before;
    QUuid project;
    Automation setAge; // update People.Age
    Automation notify; // notification with a field token
    Automation gone; // an AI step; tests mark its row deleted
};

} // namespace zavovoz::testing
