// Undo action names, number-field text, recent-file names and the save log lines.
#include "Store/Saving/SaveLog.h"
#include "Store/Saving/StoreTextHelpers.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace zavovoz::testing {
namespace {

TEST(StoreTextHelpersTest, UndoActionNames)
{
    // The first word decides, after leading spaces are dropped and with its case respected:
    // "Cleared linked records" gives Clear, not Link, and "pasted" is not "Pasted". Text with no
    // known first word, or none at all, gives Change.
    const std::pair<const char*, const char*> cases[] = {
        { "Deleted row from sheet", "Delete" },
        { "Cleared linked records", "Clear" },
        { "Set column width", "Set Value" },
        { "Renamed project", "Change" },
        { "   Pasted 4 cells", "Paste" },
        { "pasted 4 cells", "Change" },
        { "", "Change" },
        { "Moved column", "Move" },
        { "Linked 2 records", "Link" },
    };
    for (const auto& [status, name] : cases)
        EXPECT_EQ(StoreTextHelpers::undoActionName(QString::fromUtf8(status)), QString::fromUtf8(name)) << status;
}

TEST(StoreTextHelpersTest, NumberFieldText)
{
    // Only column 1 is a number field and row 1 is the header, so "abc" is refused at row 2,
    // column 1 alone. The header cell and the untyped column 2 take it unchanged, while an
    // accepted number comes back trimmed.
    SpreadsheetSheet table;
    table.setUsesHeaderRow(true);
    table.mutableColumnTypes().insert(1, SheetColumnType::number);
    EXPECT_EQ(StoreTextHelpers::numberFieldText(QStringLiteral("abc"), 2, 1, table), std::nullopt);
    EXPECT_EQ(StoreTextHelpers::numberFieldText(QStringLiteral("  12.5 "), 2, 1, table), QStringLiteral("12.5"));
    EXPECT_EQ(StoreTextHelpers::numberFieldText(QStringLiteral("abc"), 1, 1, table), QStringLiteral("abc"));
    EXPECT_EQ(StoreTextHelpers::numberFieldText(QStringLiteral("abc"), 2, 2, table), QStringLiteral("abc"));
}

TEST(StoreTextHelpersTest, RecentFileDisplayNames)
{
    TemporaryFolder folder;
    // An INI file in the temporary folder keeps the test away from the user's own settings.
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    QVariantMap metadata;
    metadata.insert(QStringLiteral("/data/files/Budget.csv"), QStringLiteral("  Budget 2026 "));
    metadata.insert(QStringLiteral("/data/files/Blank.csv"), QStringLiteral("   "));
    settings.setValue(QStringLiteral("recentFileMetadata"), metadata);
    // Names are looked up by cleaned path: "/data/other/../files/Budget.csv" becomes
    // "/data/files/Budget.csv", the stored key. The name found is trimmed.
    EXPECT_EQ(StoreTextHelpers::recentFileDisplayName(QUrl::fromLocalFile("/data/other/../files/Budget.csv"), settings),
        QStringLiteral("Budget 2026"));
    // A name of spaces alone counts as no name, just like a file without an entry.
    EXPECT_EQ(
        StoreTextHelpers::recentFileDisplayName(QUrl::fromLocalFile("/data/files/Blank.csv"), settings), std::nullopt);
    EXPECT_EQ(
        StoreTextHelpers::recentFileDisplayName(QUrl::fromLocalFile("/data/files/None.csv"), settings), std::nullopt);
    // A stored value of the wrong type reads as an empty map.
    settings.setValue(QStringLiteral("recentFileMetadata"), QStringLiteral("not a map"));
    EXPECT_TRUE(StoreTextHelpers::recentFileMetadata(settings).isEmpty());
}

// Kept outside the test because a Qt message handler is a plain function and cannot capture a
// local list.
QStringList capturedLines;

void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category is wrapped in a QByteArray to compare its text, not the pointers. Messages of
    // other categories are dropped while this handler is installed.
    if (QByteArray(context.category) == "zavovoz.autosave")
        capturedLines.append(message);
}

TEST(SaveLogTest, LinesCarryTheirKeysInOrder)
{
    capturedLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    // Given in lower case with braces; the log lines below show it in upper case without them.
    const QUuid project("{0f8fad5b-d9cb-469f-a165-70867728950e}");
    ProjectDirtySet dirty;
    dirty.changedCells = { CellAddress(2, 1) };
    SaveLog::logLocalSaveFailure(project, QStringLiteral("autosave"), 7, dirty, QStringLiteral("disk full"));
    SaveLog::logLocalSaveOuterFullFallback(project, 7, QStringLiteral("busy"));
    SaveLog::logLocalSaveSuccess(project, QStringLiteral("flush"), 7, true);
    // Put back before the first assertion, since a failed ASSERT leaves the test at once and would
    // keep the capturing handler installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_EQ(capturedLines.size(), 3);
    // Only the end of the line is compared, so text in front of the event name does not matter.
    // The single changed cell shows as changedCells=1, and the untouched parts of the dirty set as
    // false, nil or 0.
    EXPECT_TRUE(capturedLines[0].endsWith(
        "local_save_failure project=0F8FAD5B-D9CB-469F-A165-70867728950E reason=autosave revision=7 "
        "dirty=\"full=false table=nil changedCells=1 deletedCells=0 fields=0 views=0 records=0\" "
        "error=\"disk full\""))
        << capturedLines[0].toStdString();
    EXPECT_TRUE(capturedLines[1].endsWith(
        "local_save_outer_full_fallback project=0F8FAD5B-D9CB-469F-A165-70867728950E revision=7 error=\"busy\""));
    EXPECT_TRUE(capturedLines[2].endsWith(
        "local_save_success project=0F8FAD5B-D9CB-469F-A165-70867728950E reason=flush revision=7 "
        "outer_full_fallback=true"));
}

} // namespace
} // namespace zavovoz::testing
