// The template text editor with chips, driven with QTest keys and clicks: "{" and its list of
// values (narrowing, Return, Escape, a click on a row), "{name}" completion, clicking and
// double-clicking a chip, deleting one, the caller's updates and insertion requests, the line
// width beside an accessory, copy and paste in storage form, and the value picker's popover.
// Screens of the editor with chips, the list and the picker are grabbed in light and dark.
#include "FormScreens.h"
#include "ValuePickerDriving.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateSuggestionPopup.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTokenAttachment.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextAreaChrome.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

namespace zavovoz::testing {
namespace {

QStringList pickerTitles(const AutomationValuePickerContentView& picker)
{
    QStringList shown;
    for (const AutomationValuePickerRow* row : picker.rows())
        shown.append(row->node().title);
    return shown;
}

class TemplateTextEditorTest : public ::testing::Test {
protected:
    TemplateTextEditorTest()
    {
        sources.fieldOptions = { { name, QStringLiteral("Name"), SheetColumnType::text },
            { email, QStringLiteral("Email"), SheetColumnType::email } };
        sources.triggerOutputOptions = { { AutomationTriggerOutputSource::webhookPayload,
            QStringLiteral(R"({"order": {"id": 7, "lines": [{"sku": "A-1"}, {"sku": "B-2"}]}})") } };
        AutomationActionOutputOption output;
        output.actionID = earlierStep;
        output.actionIndex = 1;
        output.actionKind = AutomationActionKind::useAI;
        output.actionTitle = QStringLiteral("Use AI");
        output.systemImage = QStringLiteral("sparkles");
        sources.actionOutputOptions = { output };
    }
    void TearDown() override
    {
        window.reset();
        Appearance::instance().setMode(AppearanceMode::light);
    }

    AutomationTemplateTextEditor& show(const QString& text, int inset = 36, int height = 156)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        editor = new AutomationTemplateTextEditor(
            text, [this](const QString& value) { written.append(value); }, sources, height, inset,
            QStringLiteral("Message"));
        auto* area = new SheetTextAreaChrome(height, editor);
        area->setMaximumWidth(520);
        layout->addWidget(area);
        layout->addStretch(1);
        window->resize(640, 420);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *editor;
    }
    void clickIn()
    {
        QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, QPoint(editor->viewport()->width() - 60, 30));
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    }
    QString field(const QUuid& id) const { return AutomationTemplateRenderer::fieldToken(id); }
    // The viewport point of the middle of the chip at `position`, moved by dx.
    QPoint chipPoint(int position, int dx = 0) const
    {
        const QTextBlock block = editor->document()->findBlock(position);
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const qreal left = line.cursorToX(position - block.position());
        const qreal right = line.cursorToX(position - block.position() + 1);
        const QPointF middle
            = block.layout()->position() + QPointF((left + right) / 2 + dx, line.y() + line.height() / 2);
        return (middle - QPointF(0, editor->verticalScrollBar()->value())).toPoint();
    }
    int caret() const { return editor->textCursor().position(); }

    const QUuid name = QUuid::createUuid();
    const QUuid email = QUuid::createUuid();
    const QUuid earlierStep = QUuid::createUuid();
    AutomationTemplateTokenSources sources;
    std::unique_ptr<QWidget> window;
    AutomationTemplateTextEditor* editor = nullptr;
    QStringList written;
};

TEST_F(TemplateTextEditorTest, ABraceOpensTheValuesAndReturnTakesTheFirstFound)
{
    show(QStringLiteral("Dear "));
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(caret(), 5);
    clickIn();
    QTest::keyClicks(editor, QStringLiteral("{"));
    ASSERT_TRUE(editor->isShowingSuggestions());
    AutomationValuePickerContentView* list = editor->suggestions();
    EXPECT_EQ(pickerTitles(*list),
        (QStringList {
            QStringLiteral("Trigger record"), QStringLiteral("Trigger payload"), QStringLiteral("Previous actions") }));
    EXPECT_TRUE(editor->hasFocus());

    QTest::keyClicks(editor, QStringLiteral("em"));
    ASSERT_TRUE(editor->isShowingSuggestions());
    EXPECT_EQ(list->header()->title(), QStringLiteral("Search results"));
    EXPECT_EQ(list->searchField()->text(), QStringLiteral("em"));
    EXPECT_EQ(pickerTitles(*list).first(), QStringLiteral("Email"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isShowingSuggestions());
    EXPECT_EQ(written.last(), QStringLiteral("Dear ") + field(email));
    EXPECT_EQ(editor->toPlainText(), u"Dear \uFFFC"_qs);

    // Typing goes on after the chip as plain text.
    QTest::keyClicks(editor, QStringLiteral(" ok"));
    EXPECT_EQ(written.last(), QStringLiteral("Dear ") + field(email) + u" ok"_qs);
}

TEST_F(TemplateTextEditorTest, EscapeALineBreakOrTheCaretLeavingTheBraceCloseTheList)
{
    show(QString());
    clickIn();
    QTest::keyClicks(editor, QStringLiteral("{zz"));
    ASSERT_TRUE(editor->isShowingSuggestions());
    EXPECT_NE(editor->suggestions()->emptyLabel(), nullptr); // "No matching values"
    // Nothing to take: Return is a line break, which ends the query.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isShowingSuggestions());
    EXPECT_EQ(written.last(), QStringLiteral("{zz\n"));

    QTest::keyClicks(editor, QStringLiteral("{na"));
    ASSERT_TRUE(editor->isShowingSuggestions());
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isShowingSuggestions());
    EXPECT_EQ(written.last(), QStringLiteral("{zz\n{na"));

    QTest::keyClick(editor, Qt::Key_Backspace);
    ASSERT_TRUE(editor->isShowingSuggestions());
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_FALSE(editor->isShowingSuggestions());

    // Nothing to offer: a brace opens nothing.
    sources = {};
    show(QString());
    clickIn();
    QTest::keyClicks(editor, QStringLiteral("{"));
    EXPECT_FALSE(editor->isShowingSuggestions());
}

TEST_F(TemplateTextEditorTest, ANameBetweenBracesBecomesItsChip)
{
    struct Case {
        const char* typed;
        QString storage;
    };
    const QList<Case> cases = {
        { "Hi {Name}", u"Hi "_qs + field(name) },
        { "{ email  }!", field(email) + u"!"_qs },
        { "{whole PAYLOAD}", QStringLiteral("{{trigger:webhook:payload}}") },
        { "{nobody}", QStringLiteral("{nobody}") },
        { "{}", QStringLiteral("{}") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        show(QString());
        clickIn();
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(written.last(), c.storage);
        EXPECT_FALSE(editor->isShowingSuggestions());
    }

    // Undo takes the chip back to what was typed, and it stays so.
    show(QString());
    clickIn();
    QTest::keyClicks(editor, QStringLiteral("{Name}"));
    ASSERT_EQ(written.last(), field(name));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(written.last(), QStringLiteral("{Name}"));
    EXPECT_EQ(editor->storageTemplate(), QStringLiteral("{Name}"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->storageTemplate(), field(name));
    // A new edit after an undo completes again.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("}"));
    EXPECT_EQ(editor->storageTemplate(), field(name));
}

TEST_F(TemplateTextEditorTest, EveryEditThatLeavesTheCaretAfterAClosingBraceCompletesTheName)
{
    // Pasted as plain text.
    show(QStringLiteral("Hi "));
    clickIn();
    QTest::keyClick(editor, Qt::Key_End);
    QApplication::clipboard()->setText(QStringLiteral("{name}"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor->storageTemplate(), u"Hi "_qs + field(name));
    EXPECT_FALSE(editor->isShowingSuggestions());

    // A deletion that brings the caret back behind the brace.
    show(QStringLiteral("{Email}x"));
    clickIn();
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(editor->storageTemplate(), field(email));
    EXPECT_EQ(written.last(), field(email));
}

TEST_F(TemplateTextEditorTest, ClickingARowOfTheListInsertsAPartOfThePayload)
{
    show(QStringLiteral("SKU: "));
    clickIn();
    QTest::keyClicks(editor, QStringLiteral("{"));
    ASSERT_TRUE(editor->isShowingSuggestions());
    clickPickerRows(*editor->suggestions(),
        { QStringLiteral("Trigger payload"), QStringLiteral("Webhook payload"), QStringLiteral("order"),
            QStringLiteral("lines"), QStringLiteral("First result"), QStringLiteral("sku") });
    EXPECT_FALSE(editor->isShowingSuggestions());
    const AutomationJSONPath sku { { AutomationJSONPathSegment::key(QStringLiteral("order")),
        AutomationJSONPathSegment::key(QStringLiteral("lines")), AutomationJSONPathSegment::firstItem(),
        AutomationJSONPathSegment::key(QStringLiteral("sku")) } };
    EXPECT_EQ(written.last(), u"SKU: "_qs + AutomationTemplateRenderer::webhookPayloadToken(sku));
    EXPECT_EQ(editor->toPlainText(), u"SKU: \uFFFC"_qs);
}

TEST_F(TemplateTextEditorTest, AClickPutsTheCaretBesideAChipAndADoubleClickReplacesIt)
{
    show(u"ab"_qs + field(name) + u"cd"_qs, 0);
    const QPoint left = chipPoint(2, -8);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, left);
    EXPECT_EQ(caret(), 2);
    EXPECT_FALSE(editor->textCursor().hasSelection());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, chipPoint(2, 8));
    EXPECT_EQ(caret(), 3);

    QTest::mouseDClick(editor->viewport(), Qt::LeftButton, {}, chipPoint(2));
    EXPECT_EQ(editor->textCursor().selectionStart(), 2);
    EXPECT_EQ(editor->textCursor().selectionEnd(), 3);
    ASSERT_TRUE(editor->isShowingSuggestions());
    clickPickerRows(*editor->suggestions(), { QStringLiteral("Trigger record"), QStringLiteral("Email") });
    EXPECT_EQ(written.last(), u"ab"_qs + field(email) + u"cd"_qs);

    // One Backspace after the chip takes all of it.
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(written.last(), QStringLiteral("abcd"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(written.last(), u"ab"_qs + field(email) + u"cd"_qs);
}

TEST_F(TemplateTextEditorTest, TheCallersUpdatesRenderOnlyWhatChanged)
{
    show(QStringLiteral("Hello"));
    clickIn();
    QTest::keyClicks(editor, QStringLiteral(" there"));
    ASSERT_TRUE(editor->document()->isUndoAvailable());
    // The caller hands back what was typed: nothing is drawn anew, the undo history stays.
    editor->setTemplate(written.last());
    EXPECT_TRUE(editor->document()->isUndoAvailable());

    // Text added at the end: the caret goes to the end; other text keeps the caret's place.
    QTest::keyClick(editor, Qt::Key_Home);
    editor->setTemplate(QStringLiteral("Hello there ") + field(name));
    EXPECT_EQ(caret(), 13);
    QTextCursor place = editor->textCursor();
    place.setPosition(3);
    editor->setTextCursor(place);
    editor->setTemplate(QStringLiteral("Bye ") + field(name));
    EXPECT_EQ(caret(), 3);
    editor->setTemplate(QStringLiteral("B"));
    EXPECT_EQ(caret(), 1);

    // A renamed field draws its chip with the new name although the template is the same.
    editor->setTemplate(field(name));
    sources.fieldOptions[0].name = QStringLiteral("Full name");
    editor->setSources(sources);
    QTextCursor chip(editor->document());
    chip.setPosition(1);
    EXPECT_EQ(AutomationTemplateTokenAttachment::from(chip.charFormat())->title(), QStringLiteral("Full name"));
    EXPECT_EQ(editor->storageTemplate(), field(name));
}

TEST_F(TemplateTextEditorTest, LineEndingsStayAsWrittenAndTypedBreaksAreNewlines)
{
    show(QStringLiteral("line one\r\nline two"));
    clickIn();
    QTest::keyClicks(editor, QStringLiteral("!"));
    EXPECT_EQ(written.last(), QStringLiteral("line one\r\nline two!"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("x"));
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, QStringLiteral("y"));
    EXPECT_EQ(written.last(), QStringLiteral("line one\r\nline two!\nx\ny"));

    // Deleting a line ending takes it away; undo brings it back as it was.
    QTextCursor lineTwo = editor->textCursor();
    lineTwo.setPosition(editor->document()->findBlockByNumber(1).position());
    editor->setTextCursor(lineTwo);
    QTest::keyClick(editor, Qt::Key_Backspace);
    EXPECT_EQ(written.last(), QStringLiteral("line oneline two!\nx\ny"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(written.last(), QStringLiteral("line one\r\nline two!\nx\ny"));
}

TEST_F(TemplateTextEditorTest, InsertionRequestsGoToTheEndUntilTheCaretIsPlaced)
{
    show(QStringLiteral("Dear friend"));
    const AutomationTemplateInsertionRequest request { QUuid::createUuid(), field(name) };
    editor->apply(request);
    editor->apply(request);
    EXPECT_EQ(written, QStringList { QStringLiteral("Dear friend") + field(name) });

    QTextCursor place = editor->textCursor();
    place.setPosition(5);
    place.setPosition(11, QTextCursor::KeepAnchor);
    editor->setTextCursor(place);
    editor->apply({ QUuid::createUuid(), field(email) });
    EXPECT_EQ(written.last(), QStringLiteral("Dear ") + field(email) + field(name));
    // A text that is no token goes in as it is.
    editor->apply({ QUuid::createUuid(), QStringLiteral("{{today}}") });
    EXPECT_EQ(written.last(), QStringLiteral("Dear ") + field(email) + QStringLiteral("{{today}}") + field(name));
}

TEST_F(TemplateTextEditorTest, LinesKeepClearOfTheAccessoryAndScrollOnlyWhenTall)
{
    struct Case {
        int inset;
        int height;
        int lineWidth;
        Qt::ScrollBarPolicy scrolling;
    };
    for (const Case& c : { Case { 36, 156, 248, Qt::ScrollBarAsNeeded }, Case { 0, 40, 284, Qt::ScrollBarAlwaysOff },
             Case { 400, 156, 0, Qt::ScrollBarAsNeeded } }) {
        SCOPED_TRACE(c.inset);
        show(QStringLiteral("Some words"), c.inset, c.height);
        editor->setFixedWidth(300);
        QApplication::processEvents();
        ASSERT_EQ(editor->viewport()->width(), 300);
        const qreal width = editor->document()->textWidth() - 2 * editor->document()->documentMargin();
        EXPECT_EQ(qRound(std::max<qreal>(width, 0)), c.lineWidth);
        EXPECT_EQ(editor->verticalScrollBarPolicy(), c.scrolling);
    }
}

TEST_F(TemplateTextEditorTest, CopyAndPasteCarryTheStorageForm)
{
    show(u"x "_qs + field(name) + u" y"_qs);
    clickIn();
    editor->selectAll();
    editor->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), u"x "_qs + field(name) + u" y"_qs);

    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QApplication::clipboard()->setText(u" and "_qs + field(email));
    editor->paste();
    EXPECT_EQ(written.last(), u"x "_qs + field(name) + u" y and "_qs + field(email));
    EXPECT_TRUE(editor->toPlainText().endsWith(QChar::ObjectReplacementCharacter));
}

TEST_F(TemplateTextEditorTest, TheCaretIsDrawnInTheAccentBlueAndTheTextIsNot)
{
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        SCOPED_TRACE(Appearance::rawValue(mode).toStdString());
        Appearance::instance().setMode(mode);
        show(QStringLiteral("Hello"));
        clickIn();
        ASSERT_TRUE(editor->hasFocus());
        QTest::keyClicks(editor, QStringLiteral(" there"));
        const QRect caret = editor->cursorRect();
        const QImage image = editor->viewport()->grab().toImage();
        const QColor blue = DesignTokens::blue.resolved();
        EXPECT_EQ(image.pixelColor(caret.x(), caret.center().y()), blue);
        int bluePixels = 0;
        for (int y = caret.top(); y <= caret.bottom(); ++y) {
            for (int x = 0; x < caret.x() - 1; ++x)
                bluePixels += image.pixelColor(x, y) == blue ? 1 : 0;
        }
        EXPECT_EQ(bluePixels, 0);
    }
}

TEST_F(TemplateTextEditorTest, AChipReachesFivePointsBelowTheTextBaseline)
{
    show(u"Bearer "_qs + field(name));
    const int position = 7;
    const QTextBlock block = editor->document()->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position);
    const qreal baseline = block.layout()->position().y() + line.y() + line.ascent();
    const int middle
        = qRound(block.layout()->position().x() + (line.cursorToX(position) + line.cursorToX(position + 1)) / 2);
    const QImage image = editor->viewport()->grab().toImage();
    const QColor background = image.pixelColor(middle, image.height() - 2);
    int bottom = -1;
    for (int y = 0; y < image.height() - 2; ++y) {
        if (image.pixelColor(middle, y) != background)
            bottom = y;
    }
    // The 1-point outline's last row, 5 below the baseline less the half-point inset.
    EXPECT_NEAR(bottom + 1 - baseline, 5, 1);
}

TEST_F(TemplateTextEditorTest, TheEditorTheListAndThePickerOnScreen)
{
    sources.fieldOptions.append({ QUuid::createUuid(),
        QStringLiteral("A field name long enough to be cut short at the end of its chip"), SheetColumnType::text });
    show(u"Hello "_qs + field(name) + u", your order "_qs
        + AutomationTemplateRenderer::webhookPayloadToken(
            AutomationJSONPath({ AutomationJSONPathSegment::key(QStringLiteral("order")),
                AutomationJSONPathSegment::key(QStringLiteral("id")) }))
        + u" is ready.\n"_qs + field(QUuid::createUuid()) + u" "_qs + field(sources.fieldOptions.last().id) + u" "_qs
        + AutomationTemplateRenderer::stepOutputToken(earlierStep));
    // The text takes the whole box, as wide as it is.
    EXPECT_EQ(editor->width(), editor->parentWidget()->width());
    for (const QImage& image :
        grabInBothAppearances(*window, QStringLiteral("template-editor-chips"), { QSize(640, 240), QSize(400, 240) }))
        EXPECT_FALSE(image.isNull());

    // A one-line row's editor: the chip fits its 42-point box.
    show(u"Bearer "_qs + field(name), 0, 42);
    for (const QImage& image :
        grabInBothAppearances(*window, QStringLiteral("template-editor-row"), { QSize(640, 80) }))
        EXPECT_FALSE(image.isNull());

    clickIn();
    QTest::keyClicks(editor, QStringLiteral(" {or"));
    ASSERT_TRUE(editor->isShowingSuggestions());
    for (const QImage& image :
        grabInBothAppearances(*editor->suggestionPopup(), QStringLiteral("template-suggestions"), { QSize(380, 360) }))
        EXPECT_FALSE(image.isNull());
    QTest::keyClick(editor, Qt::Key_Escape);

    AutomationValuePickerButton button(sources, AutomationValuePickerButton::LabelPresentation::title);
    button.show();
    QTest::mouseClick(button.button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.isPresented(); }, 5000));
    clickPickerRows(*button.picker(), { QStringLiteral("Previous actions"), QStringLiteral("AI result") });
    for (const QImage& image :
        grabInBothAppearances(*button.picker(), QStringLiteral("value-picker"), { QSize(380, 360) }))
        EXPECT_FALSE(image.isNull());
}

} // namespace
} // namespace zavovoz::testing
