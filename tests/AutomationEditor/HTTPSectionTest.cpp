// The HTTP request section driven with QTest events: the method decides whether the body is
// there, and the header and query parameter rows are added, filled, given tokens and removed,
// each change landing in the form's draft.
#include "ActionFormFixture.h"
#include "FormScreens.h"
#include "ValuePickerDriving.h"

#include "AutomationEditor/AutomationActionFormSection.h"
#include "AutomationEditor/AutomationDraftHTTPRowsView.h"
#include "AutomationEditor/AutomationTemplateInsertMenu.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFieldChrome.h"
#include "Support/UuidText.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz::testing {
namespace {

class HTTPSectionTest : public ActionFormFixture {
protected:
    void show(AutomationHTTPMethod method = AutomationHTTPMethod::get)
    {
        AutomationAction request = step(AutomationActionKind::httpRequest);
        request.httpMethod = method;
        request.valueTemplate = QStringLiteral("https://example.test/a");
        window = std::make_unique<QWidget>();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        form = new AutomationActionFormSection(store, automationWith(AutomationTriggerKind::recordCreated, { request }),
            request.id, AutomationSectionChrome::shown,
            { {}, [this](const AutomationAction& draft) { published.append(draft); }, {} });
        scroll->setWidget(form);
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(scroll);
        window->resize(1180, 760);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
    }
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    AutomationDraftHTTPRowsView* rows(AutomationDraftHTTPRowsView::List list) const
    {
        return form->findChild<AutomationDraftHTTPRowsView*>(list == AutomationDraftHTTPRowsView::List::headers
                ? QStringLiteral("http-headers")
                : QStringLiteral("http-query-parameters"));
    }
    QStringList editorTitles() const
    {
        QStringList titles;
        for (auto* editor : form->findChildren<AutomationTemplateTextEditor*>())
            if (editor->isVisibleTo(form) && editor->objectName() != QStringLiteral("draft-row-value"))
                titles.append(editor->accessibleName());
        return titles;
    }
    // Opens a row's picker with a click and chooses the field of that name.
    static void chooseField(QWidget* row, const QString& name)
    {
        auto* menu = row->findChild<AutomationTemplateInsertMenu*>();
        ASSERT_NE(menu, nullptr);
        chooseInPicker(*menu->picker(), { QStringLiteral("Trigger record"), name });
        QApplication::processEvents();
    }
    // Grabs in light and dark at the default and the smallest window size, saved to
    // ZAVOVOZ_SCREENSHOT_DIR when set.
    void grabAll(const QString& name)
    {
        for (const QImage& image : grabInBothAppearances(*window, name))
            EXPECT_FALSE(image.isNull());
    }
    void TearDown() override
    {
        window.reset();
        Appearance::instance().setMode(AppearanceMode::light);
    }

    std::unique_ptr<QWidget> window;
    AutomationActionFormSection* form = nullptr;
};

TEST_F(HTTPSectionTest, PostAddsTheBodyAndGetHidesItKeepingWhatWasTyped)
{
    show();
    auto* method = form->findChild<QComboBox*>(QStringLiteral("http-method"));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->currentText(), QStringLiteral("GET"));
    EXPECT_EQ(editorTitles(), QStringList { QStringLiteral("URL") });
    EXPECT_NE(rows(AutomationDraftHTTPRowsView::List::queryParameters), nullptr);
    EXPECT_NE(rows(AutomationDraftHTTPRowsView::List::headers), nullptr);

    QTest::keyClick(method, Qt::Key_Down);
    settle();
    EXPECT_EQ(published.last().httpMethod, AutomationHTTPMethod::post);
    EXPECT_EQ(editorTitles(), (QStringList { QStringLiteral("URL"), QStringLiteral("Body") }));
    AutomationTemplateTextEditor* body = form->findChildren<AutomationTemplateTextEditor*>().last();
    ASSERT_EQ(body->accessibleName(), QStringLiteral("Body"));
    QTest::mouseClick(body->viewport(), Qt::LeftButton);
    QTest::keyClicks(body, QStringLiteral("{}"));
    settle();
    EXPECT_EQ(published.last().httpBodyTemplate, QStringLiteral("{}"));

    method = form->findChild<QComboBox*>(QStringLiteral("http-method"));
    QTest::keyClick(method, Qt::Key_Up);
    settle();
    EXPECT_EQ(editorTitles(), QStringList { QStringLiteral("URL") });
    EXPECT_EQ(form->model().state().httpBodyTemplate, QStringLiteral("{}"));
    QTest::keyClick(form->findChild<QComboBox*>(QStringLiteral("http-method")), Qt::Key_Down);
    settle();
    EXPECT_EQ(form->findChildren<AutomationTemplateTextEditor*>().last()->toPlainText(), QStringLiteral("{}"));
    QTest::mouseClick(rows(AutomationDraftHTTPRowsView::List::headers)->addButton(), Qt::LeftButton);
    settle();
    grabAll(QStringLiteral("action-form-http-post"));
}

TEST_F(HTTPSectionTest, RowsAreAddedFilledAndRemovedByTheirOwnID)
{
    using List = AutomationDraftHTTPRowsView::List;
    for (const List list : { List::headers, List::queryParameters }) {
        const AutomationDraftHTTPRowsView::Texts texts = AutomationDraftHTTPRowsView::texts(list);
        SCOPED_TRACE(texts.listTitle.toStdString());
        published.clear();
        show();
        const auto named = [&](const AutomationAction& draft) {
            QList<AutomationHTTPNamedTemplate> elements;
            if (list == List::headers)
                elements = { draft.httpHeaders.begin(), draft.httpHeaders.end() };
            else
                elements = { draft.httpQueryParameters.begin(), draft.httpQueryParameters.end() };
            return elements;
        };
        ASSERT_TRUE(rows(list)->rows().isEmpty());
        EXPECT_EQ(rows(list)->addButton()->text(), texts.addButton);

        QTest::mouseClick(rows(list)->addButton(), Qt::LeftButton);
        settle();
        ASSERT_EQ(rows(list)->rows().size(), 1);
        auto* name = rows(list)->rows().first()->findChild<QLineEdit*>(QStringLiteral("draft-row-name"));
        EXPECT_TRUE(name->text().isEmpty());
        EXPECT_EQ(name->placeholderText(), texts.namePlaceholder);
        ASSERT_EQ(named(published.last()).size(), 1);

        QTest::mouseClick(rows(list)->addButton(), Qt::LeftButton);
        settle();
        ASSERT_EQ(rows(list)->rows().size(), 2);
        const QList<AutomationHTTPNamedTemplate> two = named(published.last());
        ASSERT_EQ(two.size(), 2);
        EXPECT_NE(two.at(0).id, two.at(1).id);

        // The second row gets a name and a value with a field twice and the payload.
        QWidget* second = rows(list)->rows().at(1);
        name = second->findChild<QLineEdit*>(QStringLiteral("draft-row-name"));
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, QStringLiteral("token"));
        auto* value = second->findChild<AutomationTemplateTextEditor*>(QStringLiteral("draft-row-value"));
        EXPECT_EQ(value->accessibleName(), texts.valueAccessibilityLabel);
        QTest::mouseClick(value->viewport(), Qt::LeftButton);
        QTest::keyClicks(value, QStringLiteral("Bearer "));
        chooseField(second, QStringLiteral("Name"));
        chooseField(second, QStringLiteral("Name"));
        settle();
        const QString field = QStringLiteral("{{field:") + UuidText::format(contactName) + QStringLiteral("}}");
        EXPECT_EQ(named(published.last()).at(1).name, QStringLiteral("token"));
        EXPECT_EQ(named(published.last()).at(1).valueTemplate, QStringLiteral("Bearer ") + field + field);
        // Typing kept the row: it is the one shown.
        EXPECT_EQ(rows(list)->rows().at(1), second);

        // Removing the first (its name blank all along) leaves the second as it was.
        auto* remove = rows(list)->rows().first()->findChild<SheetButton*>(QStringLiteral("draft-row-remove"));
        EXPECT_EQ(remove->toolTip(), texts.removeButton);
        QTest::mouseClick(remove, Qt::LeftButton);
        settle();
        ASSERT_EQ(named(published.last()).size(), 1);
        EXPECT_EQ(named(published.last()).first().id, two.at(1).id);
        ASSERT_EQ(rows(list)->rows().size(), 1);
        EXPECT_EQ(rows(list)->rows().first()->findChild<QLineEdit*>(QStringLiteral("draft-row-name"))->text(),
            QStringLiteral("token"));

        QTest::mouseClick(
            rows(list)->rows().first()->findChild<SheetButton*>(QStringLiteral("draft-row-remove")), Qt::LeftButton);
        settle();
        EXPECT_TRUE(named(published.last()).isEmpty());
        EXPECT_TRUE(rows(list)->rows().isEmpty());
    }
}

TEST_F(HTTPSectionTest, EveryInputFrameStaysPlainWhileTypedIn)
{
    show(AutomationHTTPMethod::post);
    QTest::mouseClick(rows(AutomationDraftHTTPRowsView::List::headers)->addButton(), Qt::LeftButton);
    settle();
    // The URL and body areas, the header's name field and its value area.
    const QList<SheetFieldChrome*> frames = form->findChildren<SheetFieldChrome*>();
    int typedIn = 0;
    for (SheetFieldChrome* frame : frames) {
        QWidget* input = frame->focusProxy();
        if (!input || !frame->isVisibleTo(form))
            continue;
        SCOPED_TRACE(input->accessibleName().toStdString());
        input->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(input, QStringLiteral("x"));
        ASSERT_TRUE(frame->isFocused());
        EXPECT_EQ(frame->currentBorderColor(), DesignTokens::border.resolved());
        EXPECT_EQ(frame->currentBorderWidth(), 1.0);
        ++typedIn;
    }
    EXPECT_EQ(typedIn, 4);
    grabAll(QStringLiteral("action-form-http-typed-in"));
}

} // namespace
} // namespace zavovoz::testing
