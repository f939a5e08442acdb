/*
 * Checks two desktop services in process. What the clipboard wrapper writes is read back through
 * Qt's own clipboard as well as through the wrapper, while the file panels' filter text and folder
 * choice are compared as plain return values.
 */
#include "Shell/Platform/DialogFilePanels.h"
#include "Shell/Platform/SystemClipboard.h"
#include "Store/Services/ContentTypes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace zavovoz;

namespace {

TEST(SystemClipboardTest, WritesPlainAndHtmlFormsTogether)
{
    SystemClipboard clipboard;
    ASSERT_TRUE(
        clipboard.setContents(QStringLiteral("a\tb\n1\t2"), QStringLiteral("<table><tr><td>a</td></tr></table>")));
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text(), QStringLiteral("a\tb\n1\t2"));
    EXPECT_TRUE(held->hasHtml());
    EXPECT_EQ(clipboard.plainText(), QStringLiteral("a\tb\n1\t2"));

    // A copy without an HTML form replaces the earlier one whole.
    ASSERT_TRUE(clipboard.setContents(QStringLiteral("only text"), QString()));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_EQ(clipboard.plainText(), QStringLiteral("only text"));

    // Data with no formats at all must read as no value, which is distinct from an empty string.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    EXPECT_FALSE(clipboard.plainText().has_value());
}

TEST(DialogFilePanelsTest, FiltersNameTheTypesAndRevealOpensTheFolder)
{
    // A single type stands alone, several get a combined entry in front, and an empty list falls
    // back to all files. The ";;" is what Qt's file dialogs expect between filters.
    EXPECT_EQ(DialogFilePanels::nameFilter({ ContentTypes::csv() }), QStringLiteral("CSV (*.csv)"));
    EXPECT_EQ(DialogFilePanels::nameFilter(ContentTypes::importable()),
        QStringLiteral("Supported Files (*.csv *.xlsx *.xlsm);;CSV (*.csv);;XLSX (*.xlsx);;XLSM (*.xlsm)"));
    EXPECT_EQ(DialogFilePanels::nameFilter({}), QStringLiteral("All Files (*)"));
    EXPECT_EQ(DialogFilePanels::folderToReveal(QUrl::fromLocalFile(QStringLiteral("/tmp/exports/Budget.csv"))),
        QUrl::fromLocalFile(QStringLiteral("/tmp/exports")));
}

} // namespace
