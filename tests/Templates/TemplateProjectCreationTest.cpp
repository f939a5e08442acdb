// Creating a template's project in a real library: the links written one by one and mirrored,
// and a creation that fails part-way leaving nothing behind.

#include "TemplateChecks.h"

#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Templates/TemplateAutomationParts.h"
#include "Templates/TemplateBlueprint.h"
#include "Templates/TemplateCreationError.h"
#include "Templates/TemplateProjectCreation.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace zavovoz;
using zavovoz::testing::linkedNames;
using zavovoz::testing::tableNamed;

namespace {

class TemplateProjectCreationTest : public ::testing::Test {
protected:
    // The two linked tables with the given links, People first.
    TemplateModel model(const QList<TemplateLinkGroup>& groups) const
    {
        return assembleTemplateModel("Linked", blueprint.makeSheets(), 1, {}, blueprint.makeLinks(groups));
    }

    QStringList liveProjectNames() const
    {
        QStringList names;
        for (const ProjectSummary& project : repository.listProjects())
            names.append(project.name);
        return names;
    }

    QStringList projectFolders() const
    {
        return QDir(repository.projectsDirectory()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    TemplateBlueprint blueprint { zavovoz::testing::twoLinkedTables() };
    const QList<TemplateLinkGroup> links {
        { "Tasks", 2, { { "Plan", { "Ann" } }, { "Build", { "Ann" } }, { "Ship", { "Bo" } } } },
    };
};

TEST_F(TemplateProjectCreationTest, WritesEveryLinkAndTheRepositoryMirrorsItIntoTheInverseField)
{
    const QUuid projectID = TemplateProjectCreation::createProject(model(links), repository);
    EXPECT_EQ(liveProjectNames(), QStringList { "Linked" });

    const Workbook reopened = repository.openProject(projectID);
    EXPECT_EQ(reopened.activeSheetIndex(), 1);
    const SpreadsheetSheet& people = tableNamed(reopened, "People");
    const SpreadsheetSheet& tasks = tableNamed(reopened, "Tasks");
    EXPECT_EQ(linkedNames(repository, projectID, tasks, "Build", 2, people), QStringList { "Ann" });
    EXPECT_EQ(linkedNames(repository, projectID, people, "Ann", 3, tasks), QStringList({ "Plan", "Build" }));
    EXPECT_EQ(linkedNames(repository, projectID, people, "Bo", 3, tasks), QStringList { "Ship" });
}

TEST_F(TemplateProjectCreationTest, AFailedLinkWriteRemovesTheProjectWithItsFilesAndSaysWhy)
{
    // The failing link names a field the project does not hold: the real repository refuses it.
    struct Case {
        const char* what;
        qsizetype failingLink;
    };
    for (const Case& c : { Case { "the first link", 0 }, Case { "a later link", 2 } }) {
        SCOPED_TRACE(c.what);
        TemplateModel broken = model(links);
        broken.links[c.failingLink].sourceFieldID = QUuid::createUuid();
        try {
            TemplateProjectCreation::createProject(broken, repository);
            ADD_FAILURE() << "the creation succeeded";
        } catch (const TemplateCreationError& error) {
            EXPECT_EQ(error.description(),
                "The template's record links could not be written (fieldNotFound), so the new project was removed.");
            EXPECT_THROW(std::rethrow_exception(error.failure()), ProjectRepositoryError);
        }
        EXPECT_TRUE(liveProjectNames().isEmpty());
        EXPECT_TRUE(projectFolders().isEmpty()) << projectFolders().join(", ").toStdString();
    }
    // The library stays usable: the same template is created afterwards.
    TemplateProjectCreation::createProject(model(links), repository);
    EXPECT_EQ(liveProjectNames(), QStringList { "Linked" });
}

TEST_F(TemplateProjectCreationTest, AProjectThatCannotBeCreatedReachesTheCallerAsTheRepositorysFailure)
{
    // A file where the projects folder should be: no project folder can be made.
    ASSERT_TRUE(QDir(repository.projectsDirectory()).removeRecursively());
    QFile blocker(repository.projectsDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    try {
        TemplateProjectCreation::createProject(model(links), repository);
        ADD_FAILURE() << "the creation succeeded";
    } catch (const TemplateCreationError&) {
        ADD_FAILURE() << "a creation failure was reported as a link failure";
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(liveProjectNames().isEmpty());
}

} // namespace
