/*
 * Covers the code that remembers the order of tables in the sidebar and the arithmetic of dragging
 * a row, without creating any sidebar widget. An order is saved as a list of table identifiers
 * under a scope key, read back from QSettings, and merged with the tables the project has now. The
 * drag functions turn a pointer height into a target index, and that index into a new order. The
 * last test checks that the preview model signals a change once when the same value is set twice.
 */
#include "Workspace/TableSidebarDrag.h"
#include "Workspace/TableSidebarOrderStorage.h"

#include "TestSupport/TemporaryFolder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace zavovoz {
namespace {

// Every test gets its own settings file and fresh random identifiers, so results depend on
// positions in the lists and not on particular values.
class TableSidebarOrderTest : public ::testing::Test {
protected:
    // Declared before settings, whose initializer asks it for a path. It is also destroyed after
    // settings, which writes pending changes in its destructor.
    testing::TemporaryFolder folder;
    QSettings settings { folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat };
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const QUuid d = QUuid::createUuid();
    // Plays a table that was stored once but is in none of the current lists.
    const QUuid gone = QUuid::createUuid();
};

TEST_F(TableSidebarOrderTest, MergingKeepsStoredTablesFirstAndAppendsNewOnesInProjectOrder)
{
    const QList<QUuid> current { a, b, c };
    EXPECT_EQ(TableSidebarOrderStorage::mergedOrder({ c, a }, current), (QList<QUuid> { c, a, b }));
    // The unknown table is dropped and the second c ignored, which leaves c, a; then b is appended
    // because it was never stored.
    EXPECT_EQ(TableSidebarOrderStorage::mergedOrder({ c, gone, c, a }, current), (QList<QUuid> { c, a, b }));
    EXPECT_EQ(TableSidebarOrderStorage::mergedOrder({}, current), current);
    // Stored entries alone bring nothing back: without current tables the result is empty.
    EXPECT_TRUE(TableSidebarOrderStorage::mergedOrder({ a }, {}).isEmpty());
}

TEST_F(TableSidebarOrderTest, ScopesPreferTheProjectThenTheCloudProjectThenTheCleanFilePath)
{
    // A fixed identifier containing letters makes the change to upper case visible in a literal.
    const QUuid project = QUuid::fromString(QStringLiteral("{0f0e0d0c-0b0a-4908-8706-050403020100}"));
    const QUuid cloud = QUuid::createUuid();
    // The "." and "work/.." parts must vanish from the key, so that different spellings of one
    // path share an order.
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/me/./work/../Projects/Plan.zavovoz"));
    EXPECT_EQ(TableSidebarOrderStorage::scopeKey(project, cloud, file),
        QStringLiteral("project:0F0E0D0C-0B0A-4908-8706-050403020100"));
    EXPECT_EQ(TableSidebarOrderStorage::scopeKey(std::nullopt, cloud, file),
        QStringLiteral("zavovoz-cloud-project:") + cloud.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(TableSidebarOrderStorage::scopeKey(std::nullopt, std::nullopt, file),
        QStringLiteral("file:/home/me/Projects/Plan.zavovoz"));
    // With nothing to identify the project there is no key at all, not an empty one.
    EXPECT_EQ(TableSidebarOrderStorage::scopeKey(std::nullopt, std::nullopt, std::nullopt), std::nullopt);
}

TEST_F(TableSidebarOrderTest, SavingOneScopeRewritesOnlyItsListInUpperCaseWithoutRepeats)
{
    // Saved first, so the next save has another scope's list that it must leave alone.
    TableSidebarOrderStorage::saveOrder({ b, a }, QStringLiteral("project:other"), settings);
    TableSidebarOrderStorage::saveOrder({ c, gone, c, a }, QStringLiteral("project:this"), settings);

    const QHash<QString, QStringList> orders = TableSidebarOrderStorage::loadOrders(settings);
    EXPECT_EQ(orders.value(QStringLiteral("project:other")),
        (QStringList { b.toString(QUuid::WithoutBraces).toUpper(), a.toString(QUuid::WithoutBraces).toUpper() }));
    // The repeated c is removed, but the vanished table is kept: saving does not know the current
    // tables, so c, gone and a make 3.
    EXPECT_EQ(orders.value(QStringLiteral("project:this")).size(), 3);
    // Reading drops the vanished table and appends the one never stored.
    EXPECT_EQ(TableSidebarOrderStorage::orderedTableIDs(QStringLiteral("project:this"), { a, b, c }, settings),
        (QList<QUuid> { c, a, b }));
    // The entry is the JSON of the whole record.
    const QJsonDocument stored
        = QJsonDocument::fromJson(settings.value(QLatin1String(TableSidebarOrderStorage::settingsKey)).toByteArray());
    EXPECT_TRUE(stored.object().value(QStringLiteral("ordersByScope")).isObject());
}

TEST_F(TableSidebarOrderTest, UnreadableEntriesReadAsNoOrderAndLowerCaseIdentifiersStillMatch)
{
    const QString key = QLatin1String(TableSidebarOrderStorage::settingsKey);
    // Four ways to fail: a text value, bytes that are not JSON, JSON without the expected member,
    // and a scope holding a string instead of a list.
    const QList<QVariant> unreadable { QStringLiteral("not data"), QByteArray("not json"),
        QByteArray(R"({"other":{}})"), QByteArray(R"({"ordersByScope":{"project:x":"a"}})") };
    for (const QVariant& value : unreadable) {
        settings.setValue(key, value);
        EXPECT_TRUE(TableSidebarOrderStorage::loadOrders(settings).isEmpty()) << value.toString().toStdString();
    }
    // QUuid::toString gives lower case. The invalid first entry must be skipped without losing the
    // valid one after it.
    settings.setValue(key,
        QByteArray(R"({"ordersByScope":{"s":["not-a-uuid",")") + c.toString(QUuid::WithoutBraces).toUtf8() + "\"]}}");
    EXPECT_EQ(
        TableSidebarOrderStorage::orderedTableIDs(QStringLiteral("s"), { a, c }, settings), (QList<QUuid> { c, a }));
    // The next save of an unreadable value keeps only the scope saved.
    settings.setValue(key, QByteArray("garbage"));
    // Nothing can be merged from the garbage, so the save starts a new record.
    TableSidebarOrderStorage::saveOrder({ a }, QStringLiteral("s"), settings);
    EXPECT_EQ(TableSidebarOrderStorage::loadOrders(settings).keys(), QStringList { QStringLiteral("s") });
}

TEST_F(TableSidebarOrderTest, DropTargetsFollowRowMiddlesAndTheDraggedRowMovesThere)
{
    // Rows A, B, C, D, 28 points high from y = 0: middles 14, 42, 70, 98.
    const QList<QUuid> order { a, b, c, d };
    QHash<QUuid, QRectF> frames;
    for (qsizetype index = 0; index < order.size(); ++index)
        frames.insert(order.at(index), QRectF(0, index * 28.0, 200, 28));

    // The index is counted in the list without the dragged row. Among B, C and D, the first middle
    // below 50 is C's at 70, and C stands at index 1.
    EXPECT_EQ(TableSidebarDrag::dropTargetIndex(order, frames, a, 50), 1);
    const QList<QUuid> moved = TableSidebarDrag::reorderedOrder(order, a, 1);
    EXPECT_EQ(moved, (QList<QUuid> { b, a, c, d }));
    // Past every middle: the end; above them all: the start.
    EXPECT_EQ(TableSidebarDrag::dropTargetIndex(moved, frames, a, 120), 3);
    // A is taken out first, leaving B, C, D, so index 3 means after the last of them.
    EXPECT_EQ(TableSidebarDrag::reorderedOrder(moved, a, 3), (QList<QUuid> { b, c, d, a }));
    EXPECT_EQ(TableSidebarDrag::dropTargetIndex(moved, frames, a, -10), 0);
    // Rows without a known frame are passed over; targets are clamped.
    frames.remove(b);
    // With B's frame unknown, C is the first row that can be compared, and its index among B, C
    // and D is 1.
    EXPECT_EQ(TableSidebarDrag::dropTargetIndex(order, frames, a, 5), 1);
    // Once A is taken out three rows remain, so 99 is cut to 3, the end.
    EXPECT_EQ(TableSidebarDrag::reorderedOrder(order, a, 99), (QList<QUuid> { b, c, d, a }));
    // The floating row never rises above the list.
    EXPECT_EQ(TableSidebarDrag::previewY(10), 0);
    // The floating row is centred on the pointer: 50 less half of 28 gives 36. At 10 the result
    // would be -4, hence the 0 above.
    EXPECT_EQ(TableSidebarDrag::previewY(50), 36);
}

TEST_F(TableSidebarOrderTest, ThePreviewModelNotifiesOnlyRealChanges)
{
    TableSidebarDragPreviewModel model;
    // The spies must be connected before the first setter runs, or the single real change would be
    // missed.
    QSignalSpy active(&model, &TableSidebarDragPreviewModel::isActiveChanged);
    QSignalSpy y(&model, &TableSidebarDragPreviewModel::yChanged);
    model.setActive(true);
    model.setActive(true);
    model.setY(12);
    model.setY(12);
    EXPECT_EQ(active.count(), 1);
    EXPECT_EQ(y.count(), 1);
}

} // namespace
} // namespace zavovoz
