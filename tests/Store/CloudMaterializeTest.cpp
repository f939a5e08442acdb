// Turning a service envelope into the workbook a window opens: full and delta starts, the
// checks of the batch chain, the patch count, the preparation for editing, and how a returned
// project summary is merged into the account's lists.

#include "CloudChangeFixture.h"

#include "Cloud/ZavovozCloudClientError.h"
#include "Store/Cloud/CloudChangeReplay.h"
#include "Store/Cloud/CloudProjectOpening.h"
#include "Store/Cloud/CloudSyncSupport.h"
#include "Store/Cloud/ZavovozCloudChangeOp.h"
#include "Store/Models/CloudIdentityModel.h"

#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

SpreadsheetSheet notesTable() { return smallTable(1, 3, 2, true); }

Workbook workbookWith(const QString& firstCell)
{
    SpreadsheetSheet table = notesTable();
    table.mutableCells().insert({ 2, 1 }, Cell::fromRawValue(firstCell));
    Workbook workbook;
    workbook.setSheets({ table });
    return workbook;
}

// Batch `version` writes its own number into the first cell.
cloud::ZavovozCloudChangeBatch batch(qint64 version, qint64 format = 1, qint64 schema = 6)
{
    const SpreadsheetSheet table = notesTable();
    cloud::ZavovozCloudChangeBatch made;
    made.version = version;
    made.changeFormatVersion = format;
    made.projectSchemaVersion = schema;
    made.payload = changeOpsToJsonObjects({ ZavovozCloudCellBatchWrite { table.id(),
        { { table.recordIDs()[0], table.fieldIDs()[0], Cell::fromRawValue(QString::number(version)) } } } });
    return made;
}

cloud::ZavovozCloudProjectEnvelope envelope(std::optional<qint64> snapshotVersion, qint64 latest,
    QList<cloud::ZavovozCloudChangeBatch> changes, std::optional<QString> mode = std::nullopt)
{
    cloud::ZavovozCloudProjectEnvelope made;
    made.project.id = fixedID(0x51, 1);
    made.project.latestVersion = latest;
    if (snapshotVersion) {
        cloud::ZavovozCloudVersionSnapshot snapshot;
        snapshot.version = *snapshotVersion;
        snapshot.payload.workbook = workbookWith(QStringLiteral("snapshot"));
        made.snapshot = snapshot;
    }
    if (!changes.isEmpty())
        made.changes = changes;
    made.mode = mode;
    return made;
}

enum class Outcome { opened, missingSnapshot, nonContiguous, incompatible };

Outcome outcomeOf(const std::function<void()>& run)
{
    try {
        run();
        return Outcome::opened;
    } catch (const cloud::ZavovozCloudClientError& error) {
        EXPECT_EQ(error.kind(), cloud::ZavovozCloudClientError::Kind::missingSnapshot);
        return Outcome::missingSnapshot;
    } catch (const ZavovozCloudChangeReplayError& error) {
        return error.needsNewerVersion() ? Outcome::incompatible : Outcome::nonContiguous;
    }
}

TEST(CloudMaterializeTest, TheChainMustFollowOnAndTheCountIsTheVersionsSinceTheStart)
{
    const std::optional<QString> delta = QStringLiteral("delta");
    const Workbook base = workbookWith(QStringLiteral("base"));
    const struct {
        const char* name;
        cloud::ZavovozCloudProjectEnvelope envelope;
        bool withBase;
        Outcome outcome;
        QString firstCell;
        qint64 patchSaves;
    } cases[] = {
        { "delta, nothing new", envelope(std::nullopt, 5, {}, delta), true, Outcome::opened, "base", 2 },
        { "delta, batches missing", envelope(std::nullopt, 7, {}, delta), true, Outcome::nonContiguous, {}, 0 },
        { "delta, two batches", envelope(std::nullopt, 7, { batch(7), batch(6) }, delta), true, Outcome::opened, "7",
            4 },
        { "delta without a base, though a snapshot came", envelope(3, 5, {}, delta), false, Outcome::missingSnapshot,
            {}, 0 },
        { "another mode ignores the base", envelope(3, 3, {}, QStringLiteral("Delta")), true, Outcome::opened,
            "snapshot", 0 },
        { "full, batches out of order", envelope(3, 6, { batch(6), batch(4), batch(5) }), false, Outcome::opened, "6",
            3 },
        { "full, a snapshot alone", envelope(3, 6, {}), false, Outcome::opened, "snapshot", 3 },
        { "full, a snapshot newer than the summary", envelope(8, 6, {}), false, Outcome::opened, "snapshot", 0 },
        { "full, without a snapshot", envelope(std::nullopt, 6, { batch(1) }), false, Outcome::missingSnapshot, {}, 0 },
        { "a gap", envelope(3, 6, { batch(4), batch(6) }), false, Outcome::nonContiguous, {}, 0 },
        { "the same version twice", envelope(3, 5, { batch(4), batch(4) }), false, Outcome::nonContiguous, {}, 0 },
        { "stops short of the latest version", envelope(3, 6, { batch(4), batch(5) }), false, Outcome::nonContiguous,
            {}, 0 },
        { "a newer change format", envelope(3, 4, { batch(4, 2) }), false, Outcome::incompatible, {}, 0 },
        { "a newer schema", envelope(3, 4, { batch(4, 1, 7) }), false, Outcome::incompatible, {}, 0 },
        { "format 0 and schema 6 are read", envelope(3, 4, { batch(4, 0, 6) }), false, Outcome::opened, "4", 1 },
        // Out of sequence is said first, though the batch is also too new.
        { "too new and out of sequence", envelope(3, 5, { batch(5, 2) }), false, Outcome::nonContiguous, {}, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZavovozCloudMaterializedProject result;
        const Outcome outcome = outcomeOf([&] {
            result = c.withBase ? materializeCloudProject(c.envelope, base, 5, 2)
                                : materializeCloudProject(c.envelope, std::nullopt, std::nullopt, 0);
        });
        ASSERT_EQ(outcome, c.outcome);
        if (outcome != Outcome::opened)
            continue;
        EXPECT_EQ(result.workbook.activeSheet().rawValue(2, 1), c.firstCell);
        EXPECT_EQ(result.patchSavesSinceSnapshot, c.patchSaves);
    }
}

TEST(CloudMaterializeTest, AFailingBatchLeavesNothingHalfReplayed)
{
    cloud::ZavovozCloudChangeBatch broken = batch(5);
    broken.payload = changeOpsToJsonObjects({ ZavovozCloudCellBatchWrite {
        notesTable().id(), { { QUuid::createUuid(), notesTable().fieldIDs()[0], Cell::fromRawValue("x") } } } });
    const Workbook base = workbookWith(QStringLiteral("base"));
    EXPECT_THROW(materializeCloudProject(
                     envelope(std::nullopt, 6, { batch(4), broken, batch(6) }, QStringLiteral("delta")), base, 3, 0),
        ZavovozCloudChangeReplayError);
    EXPECT_EQ(base.activeSheet().rawValue(2, 1), "base");
}

TEST(CloudMaterializeTest, PreparingTrimsEmptyColumnsRecalculatesTheShownTableAndSurvivesNoTables)
{
    SpreadsheetSheet table = smallTable(1, 3, 4, true);
    table.mutableCells().insert({ 2, 1 }, Cell::fromRawValue(QStringLiteral("4")));
    table.mutableCells().insert({ 2, 2 }, Cell::fromRawValue(QStringLiteral("=A2*2")));
    Workbook workbook;
    workbook.setSheets({ table });
    const Workbook prepared = prepareCloudWorkbook(workbook);
    EXPECT_EQ(prepared.activeSheet().columnCountHint(), 2);
    EXPECT_EQ(prepared.activeSheet().displayValue(2, 2), "8");

    Workbook empty;
    empty.setSheets({});
    EXPECT_TRUE(prepareCloudWorkbook(empty).sheets().isEmpty());
}

TEST(CloudMaterializeTest, AFreshSummaryKeepsTheDetailsItLacksAndJoinsTheCachedListWhenNew)
{
    ZavovozCloudProjectSummary stored;
    stored.id = fixedID(0x52, 1);
    stored.name = QStringLiteral("Roadmap");
    stored.latestVersion = 4;
    stored.rowCount = 12;
    stored.tableCount = 2;
    stored.lastOpenedAt = 100;
    ZavovozCloudProjectSummary other = stored;
    other.id = fixedID(0x52, 2);
    CloudIdentityModel identity;
    identity.setCloudProjects({ stored, other });
    identity.setCachedCloudProjects({ stored });

    ZavovozCloudProjectSummary fresh;
    fresh.id = stored.id;
    fresh.name = QStringLiteral("Roadmap 2");
    fresh.latestVersion = 5;
    fresh.tableCount = 3;
    recordCloudProjectSummary(identity, fresh);
    for (const auto& list : { identity.cloudProjects(), identity.cachedCloudProjects() }) {
        const ZavovozCloudProjectSummary& merged = list.first();
        EXPECT_EQ(merged.name, "Roadmap 2");
        EXPECT_EQ(merged.latestVersion, 5);
        EXPECT_EQ(merged.rowCount, 12);
        EXPECT_EQ(merged.tableCount, 3);
        EXPECT_EQ(merged.lastOpenedAt, 100);
    }
    EXPECT_EQ(identity.cloudProjects().at(1), other);

    ZavovozCloudProjectSummary unknown = fresh;
    unknown.id = fixedID(0x52, 3);
    recordCloudProjectSummary(identity, unknown);
    EXPECT_EQ(identity.cloudProjects().size(), 2);
    ASSERT_EQ(identity.cachedCloudProjects().size(), 2);
    EXPECT_EQ(identity.cachedCloudProjects().last(), unknown);
}

} // namespace
} // namespace zavovoz::testing
