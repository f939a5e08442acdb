// The expanded cell editor on its own: the selection it starts from, the draft and selection
// kept equal to the text view's, the focus it takes, and the one commit per appearance.
#include "Grid/CellExpansionEditorView.h"
#include "Grid/CellExpansionTextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

namespace zavovoz::testing {
namespace {

using TextRange = CellExpansionEditorView::TextRange;

struct StartingSelection {
    std::optional<TextRange> given;
    TextRange expected;
};

class CellExpansionEditorViewTest : public ::testing::Test {
protected:
    // The view in a shown window, with the text view focused once the deferred request ran.
    CellExpansionEditorView& show(const QString& text, std::optional<TextRange> selection = std::nullopt)
    {
        window = std::make_unique<QWidget>();
        window->resize(500, 300);
        view = new CellExpansionEditorView(
            text, selection, [this](const QString& committed) { commits.append(committed); }, window.get());
        window->show();
        window->activateWindow();
        QApplication::processEvents();
        return *view;
    }

    // Declared before the window, so that it outlives it: the editor commits its draft here as
    // the window goes.
    QStringList commits;
    std::unique_ptr<QWidget> window;
    CellExpansionEditorView* view = nullptr;
};

TEST_F(CellExpansionEditorViewTest, TheStartingSelectionIsClampedToTheText)
{
    const StartingSelection cases[] = {
        { std::nullopt, { 5, 0 } },
        { TextRange { 9, 2 }, { 5, 0 } },
        { TextRange { 2, 10 }, { 2, 3 } },
        { TextRange { -3, -1 }, { 0, 0 } },
        { TextRange { 1, 2 }, { 1, 2 } },
    };
    for (const StartingSelection& start : cases) {
        CellExpansionEditorView editor(QStringLiteral("hello"), start.given, nullptr);
        EXPECT_EQ(editor.selectedRange(), start.expected);
        const QTextCursor cursor = editor.textView()->textCursor();
        EXPECT_EQ(cursor.selectionStart(), start.expected.first);
        EXPECT_EQ(cursor.selectionEnd(), start.expected.first + start.expected.second);
        EXPECT_EQ(editor.focusToken(), 0);
    }
}

TEST_F(CellExpansionEditorViewTest, AppearingFocusesTheTextAndTypingUpdatesDraftAndSelection)
{
    CellExpansionEditorView& editor = show(QStringLiteral("line"));
    EXPECT_EQ(editor.focusToken(), 1);
    CellExpansionTextView* text = editor.textView();
    ASSERT_TRUE(text->hasFocus());
    EXPECT_EQ(text->accessibleName(), QStringLiteral("Cell contents"));

    QTest::keyClicks(text, QStringLiteral(" one"));
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QStringLiteral("two"));
    EXPECT_EQ(editor.draft(), QStringLiteral("line one\ntwo"));
    EXPECT_EQ(editor.selectedRange(), (TextRange { 12, 0 }));
    QTest::keyClick(text, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(editor.selectedRange(), (TextRange { 11, 1 }));

    // From outside: shown at once, the selection clamped to it, and nothing written back.
    editor.setDraft(QStringLiteral("new"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("new"));
    EXPECT_EQ(editor.draft(), QStringLiteral("new"));
    EXPECT_EQ(editor.selectedRange(), (TextRange { 3, 0 }));
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(CellExpansionEditorViewTest, EachDisappearanceCommitsTheDraftOnceChangedOrNot)
{
    CellExpansionEditorView& editor = show(QStringLiteral("kept"));
    editor.hide();
    EXPECT_EQ(commits, QStringList { QStringLiteral("kept") });
    window->hide();
    EXPECT_EQ(commits.size(), 1);

    window->show();
    editor.show();
    QApplication::processEvents();
    EXPECT_EQ(editor.focusToken(), 2);
    QTest::keyClicks(editor.textView(), QStringLiteral("!"));
    window->hide();
    EXPECT_EQ(commits, (QStringList { QStringLiteral("kept"), QStringLiteral("kept!") }));
}

} // namespace
} // namespace zavovoz::testing
