#pragma once
// A real store on a library in a temporary folder and a stored project to open in it: two
// tables, "Clients" with a grid view "All", a kanban view "Board" and a second grid view
// "Wide", and "Orders" with its default view; and three automations. For the workspace tests.

#include "Model/Workbook.h"
#include "Persistence/Repository/ProjectRepository.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QUuid>
#include <functional>
#include <memory>

namespace zavovoz::testing {

class WorkspaceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The project described above, stored in the library; its id.
    QUuid createProject();
    // Opens it and waits until its whole workbook and first rows are there.
    void openProject(const QUuid& projectID);
    void openProject() { openProject(createProject()); }
    static bool waitFor(const std::function<bool()>& condition, int limitMilliseconds = 20000);

    // Ids of the stored project's parts, set by createProject.
    QUuid clientsID;
    QUuid ordersID;
    QUuid allViewID;
    QUuid boardViewID;
    QUuid wideViewID;
    QUuid ordersViewID;
    QList<QUuid> automationIDs; // in list order

    TemporaryFolder folder;
    std::unique_ptr<ProjectRepository> repository;
    CloudIdentityModel identity;
    std::unique_ptr<SpreadsheetStore> store;
};

} // namespace zavovoz::testing
