/*
 * Checks the lookups behind linked records: bulk reads by identifier, the order of links as read
 * from the database and as sorted in memory, and the row offset of a record in a workbook. The
 * first two tests each build a project of their own and use plain SQL on its connection for states
 * such as a deleted record. The last two work on values in memory alone.
 */
#include "WindowTestProject.h"

#include "Model/Workbook.h"
#include "Persistence/Repository/RecordLinkStore.h"
#include "Persistence/Stored/ProjectRepositoryError.h"
#include "Persistence/Stored/RecordLinkOrder.h"
#include "Persistence/Stored/RowReaders.h"
#include "Persistence/Stored/StoredField.h"
#include "Persistence/Stored/StoredRecord.h"
#include "Persistence/Stored/StoredRecordLink.h"
#include "TestSupport/QtPrinters.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace zavovoz;
using zavovoz::testing::WindowTestProject;

namespace {

TEST(LinkRelationshipQueries, IdentifierSetsAreReadInBatchesOfLiveRows)
{
    WindowTestProject project;
    const QUuid table = project.addTable();
    QSet<QUuid> records;
    for (int i = 0; i < 901; ++i)
        records.insert(project.addRecord(table));
    const QUuid gone = project.addRecord(table);
    project.connection().execute(
        QStringLiteral("UPDATE records SET deleted_at = 1 WHERE id = ?"), { SqlValue::uuid(gone) });
    // 903 identifiers are asked for: the 901 live records, the deleted one and one that was never
    // stored. Just the 901 may come back.
    QSet<QUuid> asked = records;
    asked.insert(gone);
    asked.insert(QUuid::createUuid());

    EXPECT_EQ(RecordLinkStore::liveIDs(QStringLiteral("records"), QStringLiteral("id"), asked, project.connection()),
        records);
    const QHash<QUuid, QUuid> tables = RecordLinkStore::recordTableIDs(asked, project.connection());
    EXPECT_EQ(tables.size(), 901);
    // Every live record belongs to the same table, so whichever one the set yields first will do.
    EXPECT_EQ(tables.value(*records.cbegin()), table);
    EXPECT_TRUE(RecordLinkStore::fieldsByID({}, project.connection()).isEmpty());
    // A table name cannot be bound as an SQL parameter, so a name that carries more SQL has to end
    // in an exception.
    EXPECT_THROW(RecordLinkStore::liveIDs(
                     QStringLiteral("records; DROP TABLE cells"), QStringLiteral("id"), asked, project.connection()),
        std::invalid_argument);

    // A retired type name reads as text.
    const QUuid field = project.addField(table, QStringLiteral("Total"), SheetColumnType::text);
    project.connection().execute(
        QStringLiteral("UPDATE fields SET field_type = 'rollup' WHERE id = ?"), { SqlValue::uuid(field) });
    const QHash<QUuid, StoredField> fields = RecordLinkStore::fieldsByID({ field }, project.connection());
    ASSERT_TRUE(fields.contains(field));
    EXPECT_EQ(fields.value(field).type, SheetColumnType::text);
}

TEST(LinkRelationshipQueries, LinkedIdentifiersListForwardThenInverseWithRepeats)
{
    WindowTestProject project;
    const QUuid table = project.addTable();
    const QUuid friends = project.addField(table, QStringLiteral("Friends"), SheetColumnType::linkedRecord);
    const QUuid a = project.addRecord(table);
    const QUuid b = project.addRecord(table);
    const QUuid c = project.addRecord(table);
    // The field is its own inverse: B listed by A, and A listed by B, shows B twice for A.
    project.addLink(a, friends, c, 1, friends);
    // Added after C but with order 0 against C's 1, so a list in order of insertion would wrongly
    // start with C.
    project.addLink(a, friends, b, 0, friends);
    project.addLink(b, friends, a, 0, friends);
    EXPECT_EQ(RecordLinkStore::linkedRecordIDs(a, friends, project.connection()), (QList<QUuid> { b, c, b }));
    // C lists nobody itself; A comes from the inverse side alone.
    EXPECT_EQ(RecordLinkStore::linkedRecordIDs(c, friends, project.connection()), (QList<QUuid> { a }));
    EXPECT_EQ(RowReaders::queryIDSet(QStringLiteral("SELECT id FROM records WHERE table_id = ?"),
                  { SqlValue::uuid(table) }, project.connection()),
        (QSet<QUuid> { a, b, c }));
}

TEST(LinkRelationshipQueries, InMemoryLinkOrderPutsMissingRecordsLast)
{
    const auto record = [](double order) {
        StoredRecord stored;
        stored.id = QUuid::createUuid();
        stored.orderIndex = order;
        return stored;
    };
    const StoredRecord early = record(1);
    const StoredRecord late = record(7);
    const QHash<QUuid, StoredRecord> records { { early.id, early }, { late.id, late } };
    const auto link = [](const char* id, double order, const QUuid& target) {
        StoredRecordLink stored;
        stored.id = QUuid(QString::fromLatin1(id));
        stored.orderIndex = order;
        stored.targetRecordID = target;
        return stored;
    };
    // Each link tests one rule. Link 4 goes last for its order 1, although it points at the
    // earliest record. Among the links of order 0, link 5 leads because its target has order 1
    // against 7, links 1 and 2 share a target and fall back on their identifiers, and link 3
    // follows them because its target is not in the map.
    QList<StoredRecordLink> links { link("00000000-0000-0000-0000-000000000003", 0, QUuid::createUuid()),
        link("00000000-0000-0000-0000-000000000002", 0, late.id),
        link("00000000-0000-0000-0000-000000000004", 1, early.id),
        link("00000000-0000-0000-0000-000000000001", 0, late.id),
        link("00000000-0000-0000-0000-000000000005", 0, early.id) };
    // A stable sort keeps equal links as they were given, with 2 before 1, so the expected 1
    // before 2 can come only from the comparison.
    std::stable_sort(links.begin(), links.end(),
        [&](const StoredRecordLink& x, const StoredRecordLink& y) { return linkOrderByTarget(x, y, records); });
    QStringList order;
    for (const StoredRecordLink& stored : links)
        order.append(stored.id.toString(QUuid::WithoutBraces).right(1));
    EXPECT_EQ(order, (QStringList { "5", "1", "2", "3", "4" }));
}

TEST(LinkRelationshipQueries, RowOffsetOfATriggersRecord)
{
    SpreadsheetSheet sheet;
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    sheet.setRecordIDs({ first, second });
    Workbook workbook;
    workbook.setSheets({ sheet });
    const QUuid tableID = workbook.sheets().first().id();
    // Offsets count from zero, so the second record gives 1.
    EXPECT_EQ(ProjectRepository::recordRowOffset(tableID, second, workbook), 1);
    EXPECT_EQ(ProjectRepository::recordRowOffset(tableID, QUuid::createUuid(), workbook), std::nullopt);
    // The record exists, but not in the table asked for, so there is no offset.
    EXPECT_EQ(ProjectRepository::recordRowOffset(QUuid::createUuid(), first, workbook), std::nullopt);
}

} // namespace
