// The record form and the kanban record sheet on a real store with an open project file:
// when Save is allowed, that a save writes exactly the cells that changed and nothing when
// nothing did, that a value a field refuses is named in the status, and that the window shows
// the sheet a board asks for.
#include "KanbanFixture.h"

#include "DesignSystem/SheetButton.h"
#include "DesignSystem/Surfaces/SheetClickAwayDialog.h"
#include "Store/Views/StoreKanban.h"
#include "Workspace/Kanban/KanbanRecordEditorView.h"
#include "Workspace/MainWindowView.h"
#include "Workspace/RecordEditor/RecordEditorView.h"
#include "Workspace/RecordEditor/RecordFormRules.h"

#include "AppServices/Updates/UpdateController.h"
#include "StartScreen/OnboardingCompletion.h"
#include "Support/UuidText.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTest>

namespace zavovoz::testing {
namespace {

TEST(RecordFormRulesTest, SaveNeedsANewTrimmedValueOnlyForANewRecord)
{
    const QUuid id = QUuid::createUuid();
    RecordViewField text { id, 1, QStringLiteral("Name"), QStringLiteral("Done"), SheetColumnType::text, true };
    RecordViewField lookup = text;
    lookup.type = SheetColumnType::lookup;
    lookup.isEditable = false;
    struct Case {
        const char* what;
        RecordViewField field;
        QString draft;
        bool hasNewValue;
    };
    const QList<Case> cases = {
        { "the loaded text", text, QStringLiteral("Done"), false },
        { "the loaded text in spaces", text, QStringLiteral("  Done\n"), false },
        { "only spaces", text, QStringLiteral("   "), false },
        { "another case", text, QStringLiteral("done"), true },
        { "a new text", text, QStringLiteral("Ship"), true },
        { "a field the form does not edit", lookup, QStringLiteral("Ship"), false },
    };
    for (const Case& c : cases) {
        const RecordFormRules::Drafts drafts { { id, c.draft } };
        const RecordFormRules::Drafts initial { { id, c.field.value } };
        EXPECT_EQ(RecordFormRules::hasNewValue(c.field, drafts, initial), c.hasNewValue) << c.what;
        EXPECT_EQ(RecordFormRules::canSave(RecordFormPurpose::create, { c.field }, drafts, initial), c.hasNewValue)
            << c.what;
        EXPECT_TRUE(RecordFormRules::canSave(RecordFormPurpose::edit, { c.field }, drafts, initial)) << c.what;
    }
    for (const char* on : { "true", " Yes ", "1", "CHECKED" })
        EXPECT_TRUE(RecordFormRules::isChecked(QString::fromLatin1(on))) << on;
    for (const char* off : { "", "no", "y", "false", "2" })
        EXPECT_FALSE(RecordFormRules::isChecked(QString::fromLatin1(off))) << off;
}

class RecordEditorTest : public KanbanFixture {
protected:
    void open() { openProject(createTasks({ { "Write", "To do", "3" }, { "Ship", "Done" } })); }
    void typeInto(RecordFormView& form, qint64 column, const QString& text)
    {
        RecordFieldEditor* row = form.row(fieldID(column));
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->textEditor(), nullptr);
        row->textEditor()->setPlainText(text);
    }
    // Every cell's raw text by address.
    QMap<CellAddress, QString> cells() const
    {
        QMap<CellAddress, QString> texts;
        const SpreadsheetSheet table = tasks();
        for (auto it = table.cells().cbegin(); it != table.cells().cend(); ++it)
            texts.insert(it.key(), it.value().rawValue);
        return texts;
    }
    static QMap<CellAddress, QString> changed(
        const QMap<CellAddress, QString>& before, QMap<CellAddress, QString> after)
    {
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (after.value(it.key()) == it.value())
                after.remove(it.key());
            else if (!after.contains(it.key()))
                after.insert(it.key(), QString());
        }
        return after;
    }

    int dismissed = 0;
};

TEST_F(RecordEditorTest, SavingAnEditWritesExactlyTheChangedCellsAndAnUnchangedSaveWritesNothing)
{
    open();
    const qint64 write = rowOf("Write");
    {
        RecordEditorView form(*store, RecordEditorMode::edit(recordOf("Write")), [this] { ++dismissed; });
        EXPECT_EQ(form.title(), QStringLiteral("Edit record"));
        EXPECT_TRUE(form.saveButton()->isEnabled());
        // Files are never typed; the boolean is a checkbox.
        EXPECT_EQ(form.row(fieldID(files))->readOnlyText(), QStringLiteral("Read only"));
        ASSERT_NE(form.row(fieldID(done))->checkBox(), nullptr);

        const QMap<CellAddress, QString> before = cells();
        const qsizetype undoSteps = store->undoStack().size();
        form.save();
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(cells(), before);
        EXPECT_EQ(store->undoStack().size(), undoSteps);
        EXPECT_EQ(store->statusText(), QStringLiteral("Updated record"));
    }
    RecordEditorView form(*store, RecordEditorMode::edit(recordOf("Write")), [this] { ++dismissed; });
    const QMap<CellAddress, QString> before = cells();
    typeInto(form, owner, QStringLiteral("Grace"));
    // Typed back to what it was: no write for it.
    typeInto(form, estimate, QStringLiteral("4"));
    typeInto(form, estimate, QStringLiteral("3"));
    QTest::keyClick(form.row(fieldID(owner))->textEditor(), Qt::Key_Return);
    EXPECT_EQ(dismissed, 2);
    const QMap<CellAddress, QString> expected { { CellAddress(write, owner), QStringLiteral("Grace") } };
    EXPECT_EQ(changed(before, cells()), expected);
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated record"));
}

TEST_F(RecordEditorTest, AValueTheFieldRefusesIsNamedInTheStatus)
{
    open();
    const qint64 write = rowOf("Write");
    struct Case {
        const char* what;
        std::function<RecordFormView*()> makeForm;
        QString confirmation;
    };
    const QList<Case> cases = {
        { "the record editor",
            [&] { return new RecordEditorView(*store, RecordEditorMode::edit(recordOf("Write")), [] {}); },
            QStringLiteral("Updated record") },
        { "the kanban sheet",
            [&] { return new KanbanRecordEditorView(*store, KanbanRecordSheet::edit(recordOf("Write")), [] {}); },
            QStringLiteral("Updated card") },
    };
    for (const Case& c : cases) {
        std::unique_ptr<RecordFormView> form(c.makeForm());
        typeInto(*form, estimate, QStringLiteral("abc"));
        typeInto(*form, owner, QStringLiteral("Alan"));
        form->save();
        EXPECT_EQ(store->statusText(),
            c.confirmation + QStringLiteral(" · not saved: Estimate (Number fields only accept numbers)"))
            << c.what;
        EXPECT_EQ(tasks().rawValue(write, estimate), QStringLiteral("3")) << c.what;
        EXPECT_EQ(tasks().rawValue(write, owner), QStringLiteral("Alan")) << c.what;
        typeInto(*form, owner, QStringLiteral("Ada"));
        form->save();
    }
}

TEST_F(RecordEditorTest, ANewRecordNeedsANewValueAndKeepsItsPrefilledTexts)
{
    open();
    // The record editor: its initial text alone does not allow Save.
    {
        RecordEditorView form(*store, RecordEditorMode::create({ { fieldID(owner), QStringLiteral("Edsger") } }),
            [this] { ++dismissed; });
        EXPECT_EQ(form.title(), QStringLiteral("New record"));
        EXPECT_FALSE(form.saveButton()->isEnabled());
        form.row(fieldID(done))->checkBox()->setChecked(true);
        EXPECT_TRUE(form.saveButton()->isEnabled());
        typeInto(form, name, QStringLiteral("Review"));
        QTest::mouseClick(form.saveButton(), Qt::LeftButton);
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(store->statusText(), QStringLiteral("Added record"));
        const qint64 row = rowOf("Review");
        EXPECT_EQ(tasks().rawValue(row, owner), QStringLiteral("Edsger"));
        EXPECT_EQ(tasks().rawValue(row, done), QStringLiteral("true"));
    }
    // The kanban sheet of the "Done" column: its group value is prefilled, booleans are text.
    KanbanBoardColumn doneColumn;
    for (const KanbanBoardColumn& column : store->kanban().kanbanBoard().columns) {
        if (column.title == QLatin1String("Done"))
            doneColumn = column;
    }
    KanbanRecordEditorView sheet(*store, KanbanRecordSheet::create(doneColumn), [this] { ++dismissed; });
    EXPECT_EQ(sheet.row(fieldID(status))->textEditor()->toPlainText(), QStringLiteral("Done"));
    EXPECT_EQ(sheet.row(fieldID(done))->checkBox(), nullptr);
    EXPECT_NE(sheet.row(fieldID(done))->textEditor(), nullptr);
    EXPECT_EQ(sheet.row(fieldID(files))->textEditor(), nullptr);
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    typeInto(sheet, name, QStringLiteral("   "));
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    typeInto(sheet, name, QStringLiteral("Deploy"));
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    sheet.save();
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(store->statusText(), QStringLiteral("Added record"));
    EXPECT_EQ(tasks().rawValue(rowOf("Deploy"), status), QStringLiteral("Done"));
}

TEST_F(RecordEditorTest, TheWindowShowsTheSheetABoardAsksForAndEscapeClosesIt)
{
    identity.setHasLoadedInitialCloudData(true);
    const QString settingsFile = folder.filePath(QStringLiteral("settings.ini"));
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        setHasCompletedOnboarding(settings, true);
    }
    open();
    UpdateController updates { QStringList(), UpdateController::feedUpdaterFactory() };
    MainWindowView view(*store, updates, nullptr, settingsFile);
    view.resize(1180, 760);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    view.openRecordDialog(KanbanRecordSheet::edit(recordOf("Ship")));
    ASSERT_TRUE(view.recordDialog().has_value());
    EXPECT_EQ(view.recordDialog()->id(), QStringLiteral("kanban-edit-") + UuidText::format(recordOf("Ship")));
    auto* sheet = qobject_cast<KanbanRecordEditorView*>(view.recordDialogPresenter()->content());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->size(), QSize(RecordFormView::formWidth, RecordFormView::formHeight));
    EXPECT_EQ(sheet->row(fieldID(name))->textEditor()->toPlainText(), QStringLiteral("Ship"));

    view.openRecordDialog(RecordEditorMode::edit(recordOf("Ship")));
    auto* form = qobject_cast<RecordEditorView*>(view.recordDialogPresenter()->content());
    ASSERT_NE(form, nullptr);
    QTest::keyClick(form->row(fieldID(name))->textEditor(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.recordDialog().has_value(); }, 5000));
    EXPECT_FALSE(view.recordDialogPresenter()->isPresented());
    EXPECT_EQ(tasks().rawValue(rowOf("Ship"), name), QStringLiteral("Ship"));
}

} // namespace
} // namespace zavovoz::testing
