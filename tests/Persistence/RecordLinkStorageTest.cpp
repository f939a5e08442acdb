// Reading and replacing link lists of one or more (record, link field) pairs.

#include "ProjectContentFixture.h"

#include "Persistence/Repository/ProjectRepository.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Support/UuidText.h"

#include <gtest/gtest.h>

using namespace zavovoz;
using zavovoz::testing::ProjectContentFixture;

namespace {

using Kind = ProjectRepositoryError::Kind;

// Each test builds a project from a workbook, replaces link lists through the repository and reads
// them back from both ends of a link. Raw SQL sets up states and counts stored rows where the
// lists alone would not show the difference.
class RecordLinkStorage : public ::testing::Test {
protected:
    // Has to run before the other helpers, because they read the project id that is set here.
    void create(Workbook workbook = ProjectContentFixture::richWorkbook())
    {
        project = repository.createProject(workbook);
    }

    qint64 count(const QString& sql, const QList<SqlValue>& bindings = {})
    {
        return ProjectContentFixture::count(repository, project, sql, bindings);
    }

    void execute(const QString& sql, const QList<SqlValue>& bindings = {})
    {
        // The statement goes straight to the project's file instead of through the repository's
        // own calls. The database is a local object, so it is gone again before the test goes on.
        ProjectDatabase database
            = repository.openProjectDatabase(ProjectContentFixture::databasePath(repository, project));
        database.connection().execute(sql, bindings);
    }

    QList<QUuid> owners(int projectIndex)
    {
        return repository.linkedRecordIDs(ProjectContentFixture::projectRecord(projectIndex), owner, project);
    }

    QList<QUuid> projectsOf(int personIndex)
    {
        return repository.linkedRecordIDs(ProjectContentFixture::personRecord(personIndex), personProjects, project);
    }

    template <class Call> void expectFailure(Kind kind, Call call)
    {
        // A call that returns normally counts as a failure too, so a missing error cannot pass. An
        // exception of another type is not caught here and fails the test by itself.
        try {
            call();
            ADD_FAILURE() << "no failure";
        } catch (const ProjectRepositoryError& error) {
            EXPECT_EQ(error.kind(), kind);
        }
    }

    static QUuid person(int i) { return ProjectContentFixture::personRecord(i); }
    static QUuid work(int i) { return ProjectContentFixture::projectRecord(i); }

    ProjectRepository repository { ProjectRepository::Location::temporaryFolder };
    QUuid project;
    // These two fields are the two sides of one relation: a link written to a project's owner
    // field also shows in the person's field, and the other way round.
    const QUuid owner = ProjectContentFixture::projectsField(2);
    const QUuid personProjects = ProjectContentFixture::peopleField(11);
};

TEST_F(RecordLinkStorage, listsReadForwardThenInverseInLinkOrder)
{
    create();
    EXPECT_EQ(owners(0), (QList<QUuid> { person(0), person(1) }));
    // Grace is at position 1 of Apollo's list and 0 of Zeus's.
    EXPECT_EQ(projectsOf(1), (QList<QUuid> { work(1), work(0) }));

    // Forward [B2, B1] and inverse links from C1 and C3, both at position 0, C1 first in its table.
    repository.replaceLinkedRecords({ { person(2), personProjects, { work(1), work(0) } },
                                        { work(0), owner, { person(2) } }, { work(2), owner, { person(2) } } },
        project);
    // The first two come from person 2's own list in the order given, the last two from the
    // projects that name person 2. Work 0 stands twice because the pair is linked from both sides,
    // and neither link is dropped as a duplicate.
    EXPECT_EQ(projectsOf(2), (QList<QUuid> { work(1), work(0), work(0), work(2) }));
    // The graph loaded for the whole project has to agree with the single lookups, repeats and
    // order included.
    const LinkedRecordTargetGraph graph = repository.loadRecordLinks(project);
    EXPECT_EQ(graph.targetIDs(person(2), personProjects), projectsOf(2));
    EXPECT_EQ(graph.targetIDs(work(0), owner), (QList<QUuid> { person(2), person(2) }));
}

TEST_F(RecordLinkStorage, aReplacementReplacesBothSidesOfItsEndpoints)
{
    create();
    const qint64 before = count("SELECT updated_at FROM project_meta");
    // The later of two lists for one endpoint wins; a target may repeat.
    repository.replaceLinkedRecords(
        { { work(0), owner, { person(2) } }, { work(0), owner, { person(0), person(0) } } }, project);
    EXPECT_EQ(owners(0), (QList<QUuid> { person(0), person(0) }));
    // Person 1 loses work 0 although only work 0's list was written. The link from work 1 belongs
    // to another endpoint and stays.
    EXPECT_EQ(projectsOf(1), (QList<QUuid> { work(1) }));
    // Not a strict comparison, since two quick writes can carry the same time.
    EXPECT_GE(count("SELECT updated_at FROM project_meta"), before);

    // An empty list removes every link the endpoint showed, from either side.
    repository.replaceLinkedRecords({ { person(1), personProjects, {} } }, project);
    EXPECT_TRUE(projectsOf(1).isEmpty());
    EXPECT_TRUE(owners(1).isEmpty());
    // What remains are work 0's two links to person 0, which do not touch person 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM record_links"), 2);
}

TEST_F(RecordLinkStorage, theLinkFieldsOptionsDecideWhatIsStored)
{
    Workbook single = ProjectContentFixture::richWorkbook();
    single.mutableSheets()[1].mutableFieldOptions()[2].linkedRecord->allowsMultiple = false;
    create(single);
    // Only the first target is kept; the others are not even looked up.
    repository.replaceLinkedRecords({ { work(0), owner, { person(2), QUuid::createUuid(), person(0) } } }, project);
    EXPECT_EQ(owners(0), (QList<QUuid> { person(2) }));
    EXPECT_EQ(projectsOf(2), (QList<QUuid> { work(0) }));

    // Options that do not decode: every target, no inverse field.
    execute("UPDATE fields SET options_json = '{not json' WHERE id = ?", { SqlValue::uuid(owner) });
    repository.replaceLinkedRecords({ { work(0), owner, { person(1), person(2) } } }, project);
    EXPECT_EQ(owners(0), (QList<QUuid> { person(1), person(2) }));
    // The other stored links keep their inverse field, so the two rows counted are the ones just
    // written.
    EXPECT_EQ(count("SELECT COUNT(*) FROM record_links WHERE inverse_field_id IS NULL"), 2);

    // A deleted inverse field: links are stored without one.
    FieldOptions withInverse;
    // The options are readable again and name the inverse field, so a link without one can now
    // only come from that field's deletion.
    withInverse.linkedRecord = LinkedRecordFieldOptions(ProjectContentFixture::peopleID(), personProjects, true, {});
    execute("UPDATE fields SET options_json = ? WHERE id = ?",
        { TypedCellColumns::encodeJSONText(withInverse.toJson()), SqlValue::uuid(owner) });
    execute("UPDATE fields SET deleted_at = 1 WHERE id = ?", { SqlValue::uuid(personProjects) });
    repository.replaceLinkedRecords({ { work(1), owner, { person(0) } } }, project);
    // Counts work 1's links only, because work 0 still has two without an inverse from the step
    // before.
    EXPECT_EQ(count("SELECT COUNT(*) FROM record_links WHERE source_record_id = ? AND inverse_field_id IS NULL",
                  { SqlValue::uuid(work(1)) }),
        1);
}

TEST_F(RecordLinkStorage, aReplacementThatDoesNotFitChangesNothing)
{
    create();
    // With nothing to replace the call succeeds even for a random project id.
    EXPECT_NO_THROW(repository.replaceLinkedRecords({}, QUuid::createUuid()));
    execute("UPDATE records SET deleted_at = 1 WHERE id = ?", { SqlValue::uuid(person(2)) });
    const qint64 links = count("SELECT COUNT(*) FROM record_links");
    // The first entry alone would be valid and would empty work 1's list. The second names a
    // deleted target, so the whole call has to fail and the first must leave no trace, which the
    // owners of work 1 show further down.
    expectFailure(Kind::recordNotFound, [&] {
        repository.replaceLinkedRecords({ { work(1), owner, {} }, { work(0), owner, { person(2) } } }, project);
    });
    expectFailure(Kind::recordNotFound, [&] {
        repository.replaceLinkedRecords({ { QUuid::createUuid(), owner, {} } }, project);
    });
    expectFailure(Kind::fieldNotFound, [&] {
        repository.replaceLinkedRecords(
            { { work(0), ProjectContentFixture::projectsField(1), { person(0) } } }, project);
    });
    EXPECT_EQ(count("SELECT COUNT(*) FROM record_links"), links);
    EXPECT_EQ(owners(1), (QList<QUuid> { person(1) }));

    expectFailure(Kind::recordNotFound, [&] { repository.linkedRecordIDs(QUuid::createUuid(), owner, project); });
    expectFailure(Kind::fieldNotFound, [&] { repository.linkedRecordIDs(work(0), QUuid::createUuid(), project); });
    // The same field is refused with fieldNotFound when written above, yet reading it gives an
    // empty list.
    EXPECT_TRUE(repository.linkedRecordIDs(work(0), ProjectContentFixture::projectsField(1), project).isEmpty());
}

} // namespace
