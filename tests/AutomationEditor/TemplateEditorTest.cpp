// The value template editor driven with QTest events: typing, inserting tokens from its picker
// at the end or at the caret, deleting their chips again, the placeholder, the menu's absence without
// anything to insert, and the form keeping the editor (and its caret) while the draft follows.
#include "ActionFormFixture.h"
#include "ValuePickerDriving.h"

#include "AutomationEditor/AutomationActionFormSection.h"
#include "AutomationEditor/AutomationDraftValueTemplateEditor.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextAreaChrome.h"
#include "Support/UuidText.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz::testing {
namespace {

class TemplateEditorTest : public ActionFormFixture {
protected:
    TemplateEditorTest()
    {
        sources.fieldOptions = { { contactName, QStringLiteral("Name"), SheetColumnType::text } };
        sources.triggerOutputOptions = { { AutomationTriggerOutputSource::webhookPayload, QStringLiteral("{}") } };
        AutomationActionOutputOption output;
        output.actionID = earlierStep;
        output.actionIndex = 1;
        output.actionKind = AutomationActionKind::httpRequest;
        output.actionTitle = QStringLiteral("HTTP request");
        sources.actionOutputOptions = { output };
    }

    AutomationDraftValueTemplateEditor& showEditor(const QString& text, bool menus = true,
        const std::optional<QString>& placeholder = QStringLiteral("Write a value"))
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        editor = new AutomationDraftValueTemplateEditor(
            QStringLiteral("Message"), text, [this](const QString& value) { written.append(value); }, sources, menus,
            placeholder);
        layout->addWidget(editor);
        layout->addStretch(1);
        window->resize(640, 320);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *editor;
    }
    // Opens the picker with a click and clicks the rows of these titles.
    void choose(const QStringList& rows)
    {
        ASSERT_NE(editor->insertMenu(), nullptr);
        chooseInPicker(*editor->insertMenu()->picker(), rows);
        QApplication::processEvents();
    }
    QString text() const { return editor->editor()->storageTemplate(); }
    QString fieldToken() const { return QStringLiteral("{{field:") + UuidText::format(contactName) + u"}}"_qs; }

    const QStringList nameRows { QStringLiteral("Trigger record"), QStringLiteral("Name") };
    const QUuid earlierStep = QUuid::createUuid();
    AutomationTemplateTokenSources sources;
    std::unique_ptr<QWidget> window;
    AutomationDraftValueTemplateEditor* editor = nullptr;
    QStringList written;
};

TEST_F(TemplateEditorTest, TypingInsertingAndDeletingATokenWriteTheTemplate)
{
    showEditor(QString());
    EXPECT_TRUE(written.isEmpty());
    QTest::mouseClick(editor->editor()->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor->editor(), QStringLiteral("Hi "));
    EXPECT_EQ(written.last(), QStringLiteral("Hi "));

    // Two choices of the same field insert two tokens, each at the caret.
    choose(nameRows);
    EXPECT_EQ(written.last(), QStringLiteral("Hi ") + fieldToken());
    choose(nameRows);
    EXPECT_EQ(text(), QStringLiteral("Hi ") + fieldToken() + fieldToken());
    ASSERT_TRUE(editor->insertionRequest().has_value());
    EXPECT_EQ(editor->insertionRequest()->storageToken, fieldToken());

    // A token is one chip: one key takes it away, and the template with it.
    EXPECT_EQ(editor->editor()->document()->characterCount() - 1, 5);
    QTest::keyClick(editor->editor(), Qt::Key_Backspace);
    EXPECT_EQ(written.last(), QStringLiteral("Hi ") + fieldToken());

    choose({ QStringLiteral("Trigger payload"), QStringLiteral("Webhook payload"), QStringLiteral("Whole payload") });
    EXPECT_TRUE(written.last().endsWith(QStringLiteral("{{trigger:webhook:payload}}")));
    choose({ QStringLiteral("Previous actions"), QStringLiteral("HTTP response"), QStringLiteral("Whole response") });
    EXPECT_TRUE(written.last().endsWith(
        QStringLiteral("{{action:") + UuidText::format(earlierStep) + QStringLiteral(":response}}")));
}

TEST_F(TemplateEditorTest, ATokenGoesAtThePlacedCaretOrOverTheSelectionElseAtTheEnd)
{
    // Nothing placed yet: the end, although the view's cursor starts at the beginning.
    showEditor(QStringLiteral("Dear friend"));
    choose(nameRows);
    EXPECT_EQ(text(), QStringLiteral("Dear friend") + fieldToken());

    showEditor(QStringLiteral("Dear friend"));
    QTest::mouseClick(editor->editor()->viewport(), Qt::LeftButton);
    QTest::keyClick(editor->editor(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(editor->editor(), Qt::Key_Right);
    QTest::keyClick(editor->editor(), Qt::Key_End, Qt::ShiftModifier);
    choose(nameRows);
    EXPECT_EQ(written.last(), QStringLiteral("Dear ") + fieldToken());
}

TEST_F(TemplateEditorTest, ThePlaceholderShowsOnlyWhileTheTemplateIsBlank)
{
    struct Case {
        const char* text;
        bool shown;
    };
    for (const Case& c : QList<Case> { { "", true }, { "  \n\t ", true }, { " x ", false } }) {
        SCOPED_TRACE(c.text);
        showEditor(QString::fromUtf8(c.text));
        ASSERT_NE(editor->placeholderLabel(), nullptr);
        EXPECT_EQ(editor->placeholderLabel()->isVisibleTo(editor), c.shown);
    }
    showEditor(QString());
    QTest::mouseClick(editor->editor()->viewport(), Qt::LeftButton);
    QTest::keyClick(editor->editor(), Qt::Key_A);
    EXPECT_FALSE(editor->placeholderLabel()->isVisibleTo(editor));
    QTest::keyClick(editor->editor(), Qt::Key_Backspace);
    EXPECT_TRUE(editor->placeholderLabel()->isVisibleTo(editor));

    showEditor(QString(), true, std::nullopt);
    EXPECT_EQ(editor->placeholderLabel(), nullptr);
}

TEST_F(TemplateEditorTest, ThePlaceholderSitsEightInFromEveryEdgeOfTheArea)
{
    for (const bool menus : { true, false }) {
        SCOPED_TRACE(menus);
        showEditor(QString(), menus);
        auto* area = editor->findChild<SheetTextAreaChrome*>();
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->height(), 156);
        EXPECT_EQ(editor->placeholderLabel()->geometry(), area->rect().adjusted(8, 8, -8, -8));
    }
}

TEST_F(TemplateEditorTest, TheMenuNeedsSomethingToInsertAndTheInsetFollowsTheSetting)
{
    struct Case {
        const char* name;
        bool menus;
        bool empty;
        bool button;
        int inset;
    };
    const QList<Case> cases = {
        { "menus", true, false, true, 36 },
        { "menus, nothing to insert", true, true, false, 36 },
        { "no menus", false, false, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.empty)
            sources = {};
        showEditor(QString(), c.menus);
        const bool button = editor->insertMenu() && editor->insertMenu()->button()
            && editor->insertMenu()->button()->isVisibleTo(editor);
        EXPECT_EQ(button, c.button);
        EXPECT_EQ(editor->editor()->trailingAccessoryInset(), c.inset);
        EXPECT_EQ(editor->editor()->accessibleName(), QStringLiteral("Message"));
    }
}

TEST_F(TemplateEditorTest, TokensCarryAPathOnlyWhenItHasSegments)
{
    const AutomationTriggerOutputOption payload;
    AutomationActionOutputOption output;
    output.actionID = earlierStep;
    const AutomationJSONPath empty;
    const AutomationJSONPath name({ AutomationJSONPathSegment::key(QStringLiteral("name")) });
    const QString step = QStringLiteral("{{action:") + UuidText::format(earlierStep) + QStringLiteral(":response");
    EXPECT_EQ(AutomationTemplateInsertMenu::tokenForTriggerOutput(payload, empty),
        QStringLiteral("{{trigger:webhook:payload}}"));
    EXPECT_EQ(AutomationTemplateInsertMenu::tokenForActionOutput(output, empty), step + QStringLiteral("}}"));
    EXPECT_EQ(AutomationTemplateInsertMenu::tokenForActionOutput(output, name),
        step + QStringLiteral(":json:") + *name.encodedToken() + QStringLiteral("}}"));
    EXPECT_EQ(AutomationTemplateInsertMenu::tokenForTriggerOutput(payload, name),
        QStringLiteral("{{trigger:webhook:payload:json:") + *name.encodedToken() + QStringLiteral("}}"));
}

TEST_F(TemplateEditorTest, TheFormKeepsTheEditorWhileTheDraftFollowsTheTyping)
{
    const AutomationAction notify = step(AutomationActionKind::showNotification);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    auto* form = new AutomationActionFormSection(store,
        automationWith(AutomationTriggerKind::recordCreated, { notify }), notify.id, AutomationSectionChrome::shown,
        { {}, [this](const AutomationAction& draft) { published.append(draft); }, {} });
    layout->addWidget(form);
    window->resize(1180, 760);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QApplication::processEvents();
    auto* shown = form->findChild<AutomationDraftValueTemplateEditor*>();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->insertMenu()->button(), nullptr);

    QTest::mouseClick(shown->editor()->viewport(), Qt::LeftButton);
    QTest::keyClicks(shown->editor(), QStringLiteral("New: "));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(form->findChild<AutomationDraftValueTemplateEditor*>(), shown);
    EXPECT_TRUE(shown->editor()->hasFocus());
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.last().valueTemplate, QStringLiteral("New: "));
    EXPECT_EQ(form->model().state().valueTemplate, QStringLiteral("New: "));

    // The trigger table's fields are offered.
    editor = shown;
    choose({ QStringLiteral("Trigger record"), QStringLiteral("Email") });
    EXPECT_EQ(published.last().valueTemplate,
        QStringLiteral("New: {{field:") + UuidText::format(contactEmail) + QStringLiteral("}}"));
}

} // namespace
} // namespace zavovoz::testing
