// The in-cell editor on its own: what each key hands to its owner, the number rule, where one
// line sits, and the reference mark; a real field in a shown window, driven by QTest keys.
#include "Grid/CellEditorField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>

#include <memory>

namespace zavovoz::testing {
namespace {

// Gives each test a new field and records its commits and rejected input. The other callbacks stay
// unset until a test assigns them, so their absence is exercised as well.
class CellEditorFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        // The window is the Qt parent and deletes the field, so the plain pointer must not be
        // deleted or used once the window has gone.
        field = new CellEditorField(window.get());
        field->setGeometry(10, 10, 170, 34);
        field->onCommit = [this](const QString& text) { commits.append(text); };
        field->onRejectedInput = [this] { ++rejections; };
        window->show();
        // A widget gets keyboard focus only in an active window, so showing and activating come
        // before setFocus, and the pending events run before any key is sent.
        window->activateWindow();
        field->setFocus();
        QApplication::processEvents();
    }

    void start(const QString& text, qsizetype caret)
    {
        field->setText(text);
        field->setCaretPosition(caret);
    }

    std::unique_ptr<QWidget> window;
    CellEditorField* field = nullptr;
    QStringList commits;
    int rejections = 0;
};

// One keystroke at the end of `before`. If it is not accepted, the text must stay as it was and
// one rejection must be reported.
struct NumberTyping {
    const char* before;
    const char* typed;
    bool accepted;
};

TEST_F(CellEditorFieldTest, ANumberFieldRefusesTypingThatCannotBecomeANumber)
{
    field->inputConstraint = CellEditorField::InputConstraint::number;
    // Text passes while it can still grow into a number: "1e" plus "-" may become 1e-5, but a
    // second point after "1.2" never can. Range counts too: "1e4" plus "0" is 1e40, while "1e40"
    // plus "0" is 1e400, beyond the largest double of about 1.8e308.
    const NumberTyping cases[] = {
        { "", "-", true },
        { "", ".", true },
        { "-", ".", true },
        { "1", "e", true },
        { "1e", "-", true },
        { "2.5E", "+", true },
        { "1e4", "0", true },
        { "-", "-", false },
        { "1.2", ".", false },
        { "1e5", "e", false },
        { "", "e", false },
        { "1", ",", false },
        { "1e40", "0", false },
    };
    for (const NumberTyping& typing : cases) {
        const QString before = QString::fromLatin1(typing.before);
        start(before, before.size());
        rejections = 0;
        QTest::keyClicks(field, QString::fromLatin1(typing.typed));
        const QString expected = typing.accepted ? before + QString::fromLatin1(typing.typed) : before;
        EXPECT_EQ(field->text(), expected) << typing.before << " + " << typing.typed;
        EXPECT_EQ(rejections, typing.accepted ? 0 : 1) << typing.before << " + " << typing.typed;
    }

    // Deletions are never checked.
    start(QStringLiteral("1e5"), 0);
    // Deleting the "1" leaves "e5", a start that typing could not produce, since "e" in an empty
    // field is refused above.
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("e5"));

    // A pasted number with a thousands comma is refused whole; without it, it goes in.
    start(QString(), 0);
    rejections = 0;
    QApplication::clipboard()->setText(QStringLiteral("1,234"));
    field->paste();
    EXPECT_EQ(field->text(), QString());
    // The paste counts as one rejection, not one for each character, and no leading "1" is kept.
    EXPECT_EQ(rejections, 1);
    QApplication::clipboard()->setText(QStringLiteral("1234"));
    field->paste();
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    // Still 1 from the first paste, so the second added none.
    EXPECT_EQ(rejections, 1);
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(CellEditorFieldTest, EscapeCancelsAndGoesNoFurtherEvenWithoutAHandler)
{
    start(QStringLiteral("abc"), 3);
    // No onCancel is set yet: the key must neither change the text nor commit it.
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), QStringLiteral("abc"));
    int cancels = 0;
    field->onCancel = [&cancels] { ++cancels; };
    QTest::keyClick(field, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(CellEditorFieldTest, ReturnTabAndTheirModifiedFormsCommitOnceUnlessASuggestionIsTaken)
{
    start(QStringLiteral("abc"), 1);
    // Qt reports Shift+Tab as Key_Backtab and the keypad's Enter as Key_Enter with KeypadModifier,
    // so both need rows of their own.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        { Qt::Key_Return, {} },
        { Qt::Key_Enter, Qt::KeypadModifier },
        { Qt::Key_Tab, {} },
        { Qt::Key_Backtab, Qt::ShiftModifier },
        { Qt::Key_Return, Qt::ControlModifier },
        { Qt::Key_Return, Qt::AltModifier },
        { Qt::Key_Return, Qt::MetaModifier },
        // Shift-Return with no expanded editor to open.
        { Qt::Key_Return, Qt::ShiftModifier },
    };
    for (const auto& [key, modifiers] : keys) {
        // Cleared for each key, so that a list of exactly one entry proves a single commit.
        commits.clear();
        QTest::keyClick(field, key, modifiers);
        EXPECT_EQ(commits, QStringList { QStringLiteral("abc") }) << key << " " << modifiers;
        // The caret stands after the "a", so a tab or line break that slipped through would show
        // up here.
        EXPECT_EQ(field->text(), QStringLiteral("abc"));
    }

    commits.clear();
    int accepted = 0;
    // Returns true on each call, which tells the field that the key was used for a suggestion and
    // must not commit.
    field->onAcceptSuggestion = [&accepted] { return ++accepted > 0; };
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(accepted, 2);
    EXPECT_TRUE(commits.isEmpty());
}

TEST_F(CellEditorFieldTest, ShiftReturnOffersTheTextWithALineBreakToTheExpandedEditor)
{
    start(QStringLiteral("héllo world"), 5);
    // textCursor() returns a copy, so the changed cursor has to be set back. It selects positions
    // 5 to 6, the space, which the offered line break then replaces.
    field->setTextCursor([this] {
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(5);
        cursor.setPosition(6, QTextCursor::KeepAnchor);
        return cursor;
    }());
    QString offered;
    CellEditorField::TextRange offeredSelection { -1, -1 };
    bool opens = false;
    // `opens` is captured by reference, so changing it later changes the handler's answer without
    // assigning a new one.
    field->onOpenExpandedEditor = [&](const QString& text, CellEditorField::TextRange selection) {
        offered = text;
        offeredSelection = selection;
        return opens;
    };
    // Refused: the key goes on to the commit, and no line break reaches the field.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(offered, QStringLiteral("héllo\nworld"));
    EXPECT_EQ(commits, QStringList { QStringLiteral("héllo world") });

    opens = true;
    commits.clear();
    QTest::keyClick(field, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    EXPECT_EQ(offered, QStringLiteral("héllo\nworld"));
    // The selection is a start and a length: the break sits at 5, so the caret lands at 6 with
    // nothing selected.
    EXPECT_EQ(offeredSelection, (CellEditorField::TextRange { 6, 0 }));
    EXPECT_TRUE(commits.isEmpty());
    // The break exists only in the offered text; the field keeps its own text even when the
    // expanded editor opens.
    EXPECT_EQ(field->text(), QStringLiteral("héllo world"));

    // With a command modifier it is a plain commit.
    offered.clear();
    // The handler is still set and would return true, so an empty `offered` proves it was not
    // asked.
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(commits.size(), 1);
}

TEST_F(CellEditorFieldTest, UpAndDownMoveTheSuggestionWhileTheOwnerTakesThemAndTheCaretAfter)
{
    start(QStringLiteral("first\nsecond"), 0);
    QList<int> steps;
    bool takes = true;
    // The step is 1 for Down and -1 for Up. Returning true uses up the key and leaves the caret
    // alone; returning false hands the key to the caret.
    field->onMoveSuggestion = [&](int step) {
        steps.append(step);
        return takes;
    };
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(steps, (QList<int> { 1, -1 }));
    EXPECT_EQ(field->caretPosition(), 0);

    takes = false;
    QTest::keyClick(field, Qt::Key_Down);
    // "first" fills positions 0 to 4 and its break is at 5, so anything greater is on the second
    // line.
    EXPECT_GT(field->caretPosition(), 5);
    // With a command modifier the owner is not asked.
    steps.clear();
    QTest::keyClick(field, Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(steps.isEmpty());

    // On a single line the caret goes to the start and the end, and the key stays here.
    start(QStringLiteral("one line"), 3);
    // Sent by hand because keyClick does not give back the event, whose accepted flag shows that
    // the key was not left for the parent widget. The suggestion handler still returns false, so
    // the caret moves, to 8, the length of "one line".
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(field, &down);
    EXPECT_TRUE(down.isAccepted());
    EXPECT_EQ(field->caretPosition(), 8);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->caretPosition(), 0);
}

TEST_F(CellEditorFieldTest, OneLineThatFitsIsCentredAndAnythingElseStartsAtTheTopInset)
{
    // At 70 high there is room to spare around a single line, so centring must push it below the
    // minimum inset of 5.
    field->setGeometry(10, 10, 170, 70);
    start(QStringLiteral("short"), 0);
    EXPECT_GT(field->verticalInset(), 5);
    start(QStringLiteral("short\nlines"), 0);
    EXPECT_EQ(field->verticalInset(), 5);
    // This has no line break but is far too wide for 170 pixels, so it covers wrapping rather than
    // a second paragraph.
    start(QString(60, u'w'), 0);
    EXPECT_EQ(field->verticalInset(), 5);
    start(QStringLiteral("short"), 0);
    field->resize(170, 34);
    // The text stays the same between the two readings, so the resize alone must update the inset.
    const int centred = field->verticalInset();
    field->resize(170, 70);
    EXPECT_GT(field->verticalInset(), centred);
}

TEST_F(CellEditorFieldTest, TheReferenceMarkCoversARangeInsideTheTextOnly)
{
    start(QStringLiteral("=SUM(A1:B2)"), 5);
    // The range is a start and a length: 5 characters from position 5, just after "=SUM(".
    field->highlightReference(CellEditorField::TextRange { 5, 5 });
    ASSERT_EQ(field->extraSelections().size(), 1);
    EXPECT_EQ(field->extraSelections().first().cursor.selectedText(), QStringLiteral("A1:B2"));
    // 5 + 20 is 25, past the 11 characters. The range is not cut to fit, and the earlier mark goes
    // too.
    field->highlightReference(CellEditorField::TextRange { 5, 20 });
    EXPECT_TRUE(field->extraSelections().isEmpty());
    // Sets a valid mark first, so that the nullopt call has something to clear.
    field->highlightReference(CellEditorField::TextRange { 1, 3 });
    field->highlightReference(std::nullopt);
    EXPECT_TRUE(field->extraSelections().isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("=SUM(A1:B2)"));
}

} // namespace
} // namespace zavovoz::testing
