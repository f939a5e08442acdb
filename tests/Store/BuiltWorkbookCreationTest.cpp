// A workbook built from a drafted project becomes a library project through the road every
// new project takes, and comes back from the file with its records, views and links.

#include "CreationFixture.h"

#include "Assistant/ZadProjectWorkbookBuilder.h"
#include "Cloud/CloudJson.h"
#include "Store/Core/DocumentCreation.h"

namespace zavovoz::testing {
namespace {

class BuiltWorkbookCreationTest : public CreationFixture { };

// Finds a table by name, so the checks do not depend on the order of the sheets. The result refers
// into the given workbook, which must outlive it and hold at least one table for the fallback.
const SpreadsheetSheet& tableNamed(const Workbook& workbook, const QString& name)
{
    for (const SpreadsheetSheet& table : workbook.sheets())
        if (table.name() == name)
            return table;
    // A non-fatal failure, because GoogleTest's fatal macros return without a value and cannot be
    // used in a function that returns a reference.
    ADD_FAILURE() << "no table " << name.toStdString();
    return workbook.sheets().first();
}

QStringList viewNames(const SpreadsheetSheet& table)
{
    QStringList names;
    for (const SheetView& view : table.views())
        names.append(view.name);
    return names;
}

TEST_F(BuiltWorkbookCreationTest, ABuiltProjectIsCreatedAndReopensWithItsRecordsViewsAndLinks)
{
    signedOutAndLoaded();
    // The draft refers to things by key, also ahead of their definition: the Owner field names
    // "people" before that table appears, and T1 names Ana and Ben before their records. It gives
    // one task and two people; the built tables hold more, which the checks below count on.
    const Workbook built = ZadProjectWorkbookBuilder::makeWorkbook(
        cloud::decodeCloudJson<cloud::ZavovozCloudZadProjectBlueprint>(QByteArray(R"({"projectName":"Studio",
        "tables":[
          {"key":"tasks","name":"Tasks","fields":[{"key":"title","name":"Title","type":"text"},
              {"key":"status","name":"Status","type":"singleSelect","options":["Open","Done"]},
              {"key":"due","name":"Due","type":"date"},
              {"key":"owner","name":"Owner","type":"linkedRecord","targetTableKey":"people"}]},
          {"key":"people","name":"People","fields":[{"key":"name","name":"Name","type":"text"},
              {"key":"email","name":"Email","type":"email"}]}],
        "views":[{"key":"b","name":"Board","tableKey":"tasks","type":"kanban"},
                 {"key":"c","name":"Schedule","tableKey":"tasks","type":"calendar"}],
        "sampleRecords":[
          {"key":"T1","tableKey":"tasks","values":{"title":"Sketch","owner":{"linkedRecordKeys":["Ana","Ben"]}}},
          {"key":"Ana","tableKey":"people","values":{"name":"Ana"}},
          {"key":"Ben","tableKey":"people","values":{"name":"Ben"}}]})")));

    // Three states: empty until the callback runs, then a null pointer for success or the
    // exception for a failure. Waiting on has_value() therefore ends in both cases, and the null
    // check afterwards tells them apart.
    std::optional<std::exception_ptr> answer;
    store->creation().createProjectFromWorkbook(
        built, QStringLiteral("Created with Zad"), [&](std::exception_ptr failure) { answer = failure; });
    // The answer alone is not enough: the workbook is compared as a whole below, so its full load
    // must have ended too.
    ASSERT_TRUE(waitUntil([&] { return answer.has_value() && creationEnded() && !store->isFullWorkbookLoading(); }));
    ASSERT_FALSE(*answer);
    ASSERT_TRUE(store->activeProjectID());
    const QUuid id = *store->activeProjectID();
    EXPECT_FALSE(store->alertMessage());

    // Opened again in a window of its own, from the file alone, once this window let it go (a
    // project has one window at a time).
    const Workbook created = store->workbook();
    std::optional<bool> closed;
    // The callback reports whether the document really closed, so its arrival and its value are
    // checked separately.
    store->closeActiveDocument([&](bool done) { closed = done; });
    ASSERT_TRUE(waitUntil([&] { return closed.has_value(); }));
    ASSERT_TRUE(*closed);
    const std::unique_ptr<SpreadsheetStore> reopened = creationStore();
    reopened->openProject(id, QStringLiteral("Opened project"));
    ASSERT_TRUE(waitUntil([&] { return reopened->activeProjectID() == id && !reopened->isFullWorkbookLoading(); }));
    // The same checks run on the workbook as the first window held it and as the second one read
    // it, so a failure in the second round alone points at saving or loading.
    for (const Workbook& workbook : { created, reopened->workbook() }) {
        EXPECT_EQ(workbook.name(), QStringLiteral("Studio"));
        ASSERT_EQ(workbook.sheets().size(), 2);
        const SpreadsheetSheet& tasks = tableNamed(workbook, QStringLiteral("Tasks"));
        const SpreadsheetSheet& people = tableNamed(workbook, QStringLiteral("People"));
        const SpreadsheetSheet& builtTasks = built.sheets().at(0);
        const SpreadsheetSheet& builtPeople = built.sheets().at(1);

        // The identifiers given by the builder must survive creation, because links and view
        // settings refer to them.
        EXPECT_EQ(tasks.id(), builtTasks.id());
        EXPECT_EQ(tasks.fieldIDs().mid(0, 4), builtTasks.fieldIDs().mid(0, 4));
        // Five records fill rows 2 to 6 below the header row; mid() leaves anything after them out
        // of the comparison.
        EXPECT_EQ(tasks.recordIDs().mid(0, 5), builtTasks.recordIDs().mid(0, 5));
        for (qint64 row = 1; row <= 6; ++row)
            for (qint64 column = 1; column <= 4; ++column)
                EXPECT_EQ(tasks.displayValue(row, column), builtTasks.displayValue(row, column))
                    << row << "," << column;
        EXPECT_EQ(tasks.rawValue(2, 1), QStringLiteral("Sketch"));
        EXPECT_EQ(tasks.displayValue(2, 4), QStringLiteral("Ana, Ben"));
        // The draft has no email for Ben, so this text comes from the builder. It is numbered by
        // record, not by row: row 3 is the second person.
        EXPECT_EQ(people.rawValue(3, 2), QStringLiteral("contact2@example.com"));
        EXPECT_EQ(tasks.columnType(2), SheetColumnType::singleSelect);
        EXPECT_EQ(tasks.fieldOptions().value(2).select->options.size(), 2);
        // Stops the test before the next line would dereference an empty optional.
        ASSERT_TRUE(tasks.fieldOptions().value(4).linkedRecord);
        EXPECT_EQ(tasks.fieldOptions().value(4).linkedRecord->targetTableID, people.id());

        // The draft names two views; "All" is added in front of them and is the active one.
        EXPECT_EQ(viewNames(tasks),
            (QStringList { QStringLiteral("All"), QStringLiteral("Board"), QStringLiteral("Schedule") }));
        EXPECT_EQ(tasks.views().at(1).type, SheetViewType::kanban);
        // The draft sets neither a group field nor a start date, so the builder chose them:
        // Status, at index 1, for the board and Due, at index 2, for the calendar.
        EXPECT_EQ(tasks.views().at(1).kanban.groupFieldID, builtTasks.fieldIDs().at(1));
        EXPECT_EQ(tasks.views().at(2).calendar.startDateFieldID, builtTasks.fieldIDs().at(2));
        EXPECT_EQ(tasks.activeViewID(), tasks.views().first().id);

        // Every task links to its owners: the first to both people, the others by position.
        QHash<QUuid, QList<QUuid>> owners;
        // The list covers the whole workbook, so the links are narrowed to the Owner field, at
        // index 3, and keyed by task.
        for (const WorkbookRecordLink& link : workbook.recordLinks())
            if (link.sourceFieldID == builtTasks.fieldIDs().at(3))
                owners.insert(link.sourceRecordID, link.targetRecordIDs);
        EXPECT_EQ(owners.size(), 5);
        EXPECT_EQ(owners.value(builtTasks.recordIDs().at(0)),
            (QList<QUuid> { builtPeople.recordIDs().at(0), builtPeople.recordIDs().at(1) }));
        // By position, the fifth task links to the fifth person, both at index 4.
        EXPECT_EQ(owners.value(builtTasks.recordIDs().at(4)), QList<QUuid> { builtPeople.recordIDs().at(4) });
    }
}

} // namespace
} // namespace zavovoz::testing
