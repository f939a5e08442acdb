// The grid's Copy, Cut and Paste through the desktop clipboard (QClipboard, in process under
// the offscreen platform): both forms are written, a table another program put there pastes,
// and the copied marker goes once the clipboard changes.
#include "GridFixture.h"

#include "Shell/Platform/SystemClipboard.h"
#include "Store/Core/StoreServices.h"
#include "TestSupport/StoreContextAccess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace zavovoz::testing {
namespace {

// Swaps the fixture's store for one that uses the real desktop clipboard, so a key press in the
// grid and a read through QClipboard meet on the same data.
class GridSystemClipboardTest : public GridFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the new store is built on its repository and
        // identity.
        GridFixture::SetUp();
        StoreServices services;
        services.clipboard = std::make_shared<SystemClipboard>();
        store = std::make_unique<SpreadsheetStore>(*repository, false, identity, services);
    }
    void key(int keyCode, Qt::KeyboardModifiers modifiers = {})
    {
        // Settles after the click, so a test can check the outcome of the key on its next line.
        QTest::keyClick(&grid(), Qt::Key(keyCode), modifiers);
        settle();
    }
};

TEST_F(GridSystemClipboardTest, CopyWritesBothFormsAndATableFromElsewherePastes)
{
    showProject(4);
    storeContext(*store).setSelectedCell(ViewCell(2, name));
    // Two rows by two columns: view rows 2 and 3 hold the records that cellText counts as 0 and 1.
    // The text form therefore has two lines of two tab-separated values, with no newline after the
    // last.
    storeContext(*store).setSelectedRange(CellRange(CellAddress(2, name), CellAddress(3, amount)));
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->text(),
        cellText(0, name) + "\t" + cellText(0, amount) + "\n" + cellText(1, name) + "\t" + cellText(1, amount));
    EXPECT_TRUE(held->html().contains(QStringLiteral("<td>") + cellText(1, name) + QStringLiteral("</td>")));
    ASSERT_TRUE(grid().copiedSelection().marker());

    // The clipboard takes ownership of this object in setMimeData, so the test doesn't delete it.
    auto* elsewhere = new QMimeData;
    // The plain text differs from the table on purpose: if the paste took this form, row 4 would
    // read "ignored" instead of "From".
    elsewhere->setText(QStringLiteral("ignored"));
    elsewhere->setHtml(QStringLiteral("<table><tr><td>From</td><td>9</td></tr></table>"));
    QGuiApplication::clipboard()->setMimeData(elsewhere);
    EXPECT_TRUE(waitFor([&] { return !grid().copiedSelection().marker(); }));

    storeContext(*store).setSelectedCell(ViewCell(4, name));
    // One selected cell is enough: the one-by-two table spreads from it, "From" into the name
    // column and "9" into the amount column.
    storeContext(*store).setSelectedRange(CellRange(CellAddress(4, name), CellAddress(4, name)));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(storedText(4, name), QStringLiteral("From"));
    EXPECT_EQ(storedText(4, amount), QStringLiteral("9"));
}

} // namespace
} // namespace zavovoz::testing
