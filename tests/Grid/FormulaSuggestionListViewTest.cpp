// The suggestion list on its own: the row under the pointer opens to show its description and
// takes the highlight, a click reports the highlight and then the choice, and new entries
// close the open row. Driven with real mouse events on a shown list.
#include "Grid/FormulaSuggestionListView.h"

#include "DesignSystem/DesignTokens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace zavovoz {
namespace {

// Writes highlights and choices into one list, so a test can check their order as well as their
// number.
class FormulaSuggestionListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setSuggestions(FormulaSuggestions::formulaStartSuggestions().mid(0, 3));
        list.setOnHighlight([this](int index) { calls.append(QStringLiteral("highlight %1").arg(index)); });
        list.setOnSelect([this](const FormulaSuggestion& chosen) { calls.append("select " + chosen.insertText); });
        list.setGeometry(100, 100, 318, int(FormulaSuggestions::wantedListHeight(3)));
        list.show();
        // Row positions and mouse events depend on the shown layout, so the setup stops here if
        // the list never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    FormulaSuggestionRowsView& rows() { return *list.rowsView(); }
    // Worked out from the current layout at each call, since an open row moves the rows below it.
    QPoint inRow(int index) { return rows().rowRect(index).center().toPoint(); }
    void hover(int index) { QTest::mouseMove(&rows(), inRow(index)); }
    // Sends the event straight to the rows, so closing a row does not depend on where the real
    // pointer is.
    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(&rows(), &event);
    }

    FormulaSuggestionListView list;
    QStringList calls;
};

TEST_F(FormulaSuggestionListViewTest, TheHoveredRowOpensForItsDescriptionAndTakesTheHighlightOnce)
{
    // Three closed rows of 28 make 84, and 2 more pixels remain beneath them.
    EXPECT_EQ(rows().contentHeight(), 86);
    EXPECT_EQ(rows().height(), 86);

    hover(1);
    EXPECT_EQ(rows().hoveredIndex(), 1);
    // The open row grows from 28 to 44, so the total rises by 16 from 86.
    EXPECT_EQ(rows().contentHeight(), 102);
    EXPECT_EQ(rows().height(), 102);
    EXPECT_EQ(rows().rowRect(1), QRectF(0, 28, rows().width(), 44));
    EXPECT_EQ(rows().rowRect(2).top(), 72);
    EXPECT_EQ(rows().rowRect(0).top(), 0);
    EXPECT_EQ(list.selectedIndex(), 1);
    // The open row spans 28 to 72 with its centre at 50, so this point is at 58. That is past 56,
    // where the closed row would end, yet it belongs to the same row and must not report the
    // highlight again.
    QTest::mouseMove(&rows(), inRow(1) + QPoint(20, 8));
    EXPECT_EQ(calls, QStringList({ "highlight 1" }));

    // Leaving closes the description; the highlight stays.
    leave();
    EXPECT_FALSE(rows().hoveredIndex().has_value());
    EXPECT_EQ(rows().height(), 86);
    EXPECT_EQ(list.selectedIndex(), 1);

    // New entries close an open row too.
    hover(2);
    // Stops the test if no row is open, as the closing check below would then prove nothing.
    ASSERT_EQ(rows().hoveredIndex(), 2);
    list.setSuggestions(FormulaSuggestions::formulaStartSuggestions().mid(0, 4));
    EXPECT_FALSE(rows().hoveredIndex().has_value());
    // Four closed rows: 4 * 28 + 2.
    EXPECT_EQ(rows().height(), 114);
}

TEST_F(FormulaSuggestionListViewTest, AClickReportsTheHighlightThenTheChoiceAndBelowTheRowsNothing)
{
    QTest::mouseClick(&rows(), Qt::LeftButton, {}, inRow(2));
    // The highlight comes first, so the owner already has the right row marked when the choice
    // arrives.
    EXPECT_EQ(calls, QStringList({ "highlight 2", "select MIN(" }));
    EXPECT_EQ(list.selectedIndex(), 2);

    calls.clear();
    // Taller than the three rows need even with one open (102), which leaves empty space in the
    // viewport to click.
    list.setGeometry(100, 100, 318, 200);
    // The last pixel line of the rows widget lies in the strip under the last row, so it belongs
    // to no entry.
    QTest::mouseClick(&rows(), Qt::LeftButton, {}, QPoint(40, rows().height() - 1));
    QTest::mouseClick(list.scrollView()->viewport(), Qt::LeftButton, {}, QPoint(40, 180));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(FormulaSuggestionListViewTest, ALongListScrollsTheHighlightedRowIntoView)
{
    list.setSuggestions(FormulaSuggestions::formulaStartSuggestions());
    list.setGeometry(100, 100, 318, int(FormulaSuggestions::wantedListHeight(20)));
    QScrollBar* bar = list.scrollView()->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    list.setSelectedIndex(19);
    EXPECT_GT(bar->value(), 0);
    const int scrolled = bar->value();
    // The bar's value is the content position at the top of the viewport; adding the viewport
    // height gives the lowest visible position, which must reach the end of row 19.
    EXPECT_GE(scrolled + list.scrollView()->viewport()->height(), int(rows().rowRect(19).bottom()));
    // An index outside the list only repaints.
    list.setSelectedIndex(25);
    EXPECT_EQ(bar->value(), scrolled);
    list.setSelectedIndex(0);
    EXPECT_EQ(bar->value(), 0);
}

// Does not use the fixture, because the list and the editor must share a window for a click on one
// to be able to take focus from the other.
TEST(FormulaSuggestionListView, AClickOnARowLeavesTheFocusWithTheEditor)
{
    QWidget window;
    window.resize(600, 400);
    auto* editor = new QLineEdit(&window);
    auto* list = new FormulaSuggestionListView(&window);
    list->setSuggestions(FormulaSuggestions::formulaStartSuggestions());
    list->setGeometry(10, 40, 318, 242);
    bool chosen = false;
    list->setOnSelect([&](const FormulaSuggestion&) { chosen = true; });
    window.show();
    window.activateWindow();
    // hasFocus() is true only in the active window, so the focus checks must wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    ASSERT_TRUE(editor->hasFocus());
    QTest::mouseClick(list->rowsView(), Qt::LeftButton, {}, QPoint(40, 40));
    // The scroll bar is a separate widget that could take focus by itself, so it is clicked as
    // well as a row.
    QTest::mouseClick(list->scrollView()->verticalScrollBar(), Qt::LeftButton, {}, QPoint(3, 200));
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(editor->hasFocus());
}

} // namespace
} // namespace zavovoz
