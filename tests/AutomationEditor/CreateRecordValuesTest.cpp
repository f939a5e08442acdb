// The field values of a Create record step driven with QTest events: "Add field" follows the
// target table, the warning for a table without editable fields, and rows whose target field,
// value and removal land in the form's draft.
#include "ActionFormFixture.h"

#include "AutomationEditor/AutomationActionFormSection.h"
#include "AutomationEditor/AutomationDraftCreateRecordMappingsView.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/SheetButton.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz::testing {
namespace {

// Runs a Create record form inside a real window and checks its field rows from two sides:
// mappings() reads the draft held in the form's model, while `published` collects each draft the
// form hands to its callback. show() must come first, as the other helpers reach through `form`.
// Rows are found by position but identified by mapping id, since positions change when a row is
// removed.
class CreateRecordValuesTest : public ActionFormFixture {
protected:
    void show(AutomationTriggerKind trigger, const std::optional<QUuid>& table)
    {
        // An empty `table` leaves the step without a target, which is the "no table" case.
        AutomationAction create = step(AutomationActionKind::createRecord);
        create.targetTableID = table;
        // Replacing the window destroys the previous one together with its form, so a test may
        // call show() repeatedly; `form` is pointed at the new form just below.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        form = new AutomationActionFormSection(store, automationWith(trigger, { create }), create.id,
            AutomationSectionChrome::hidden,
            { {}, [this](const AutomationAction& draft) { published.append(draft); }, {} });
        // The layout hands the form to the window as its parent, so `form` is a plain pointer that
        // must not be deleted here.
        layout->addWidget(form);
        window->resize(1180, 1400);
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
    AutomationDraftCreateRecordMappingsView* view() const
    {
        return form->findChild<AutomationDraftCreateRecordMappingsView*>();
    }
    // Returns a copy, so a list taken earlier doesn't follow later edits; call it again after each
    // step.
    QList<AutomationCreateRecordFieldMapping> mappings() const { return form->model().state().createRecordMappings; }
    void clickAdd()
    {
        QTest::mouseClick(view()->addButton(), Qt::LeftButton);
        settle();
    }

    std::unique_ptr<QWidget> window;
    AutomationActionFormSection* form = nullptr;
};

TEST_F(CreateRecordValuesTest, AddFieldFollowsTheTargetTableAndItsEditableFields)
{
    struct Case {
        const char* name;
        AutomationTriggerKind trigger;
        std::optional<QUuid> table;
        bool addEnabled;
        bool hint;
    };
    // The middle case separates the two checks: a table without editable fields still leaves the
    // button enabled and only brings up the hint.
    const QList<Case> cases = {
        { "no table", AutomationTriggerKind::webhookReceived, std::nullopt, false, false },
        { "a table without editable fields", AutomationTriggerKind::recordCreated, log, true, true },
        { "a table with fields", AutomationTriggerKind::recordCreated, companies, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.trigger, c.table);
        // The view is expected even with no table chosen; there just its button is disabled.
        ASSERT_NE(view(), nullptr);
        EXPECT_EQ(view()->addButton()->isEnabled(), c.addEnabled);
        EXPECT_EQ(view()->findChild<SheetInlineHint*>() != nullptr, c.hint);
    }
}

TEST_F(CreateRecordValuesTest, RowsChooseAFieldTakeAValueAndGoByTheirOwnID)
{
    show(AutomationTriggerKind::recordCreated, companies);
    // New rows are counted from here, so the test doesn't depend on how many mappings the form
    // starts with: with 1 present, the added rows are 1 and 2.
    const qsizetype before = mappings().size();
    clickAdd();
    clickAdd();
    ASSERT_EQ(mappings().size(), before + 2);
    ASSERT_EQ(view()->rows().size(), before + 2);
    const QUuid first = mappings().at(before).id;
    const QUuid second = mappings().at(before + 1).id;

    // A new row chooses nothing; both new rows may take the same field.
    for (const qsizetype row : { before, before + 1 }) {
        auto* field = view()->rows().at(row)->findChild<AutomationDropdownField*>();
        EXPECT_EQ(field->comboBox()->currentText(), QStringLiteral("Choose field"));
        // One Down moves from "Choose field" to the first field, for both rows alike, so a field
        // taken by one row remains on offer in the other.
        QTest::keyClick(field->comboBox(), Qt::Key_Down);
        settle();
    }
    EXPECT_EQ(mappings().at(before).targetFieldID, companyName);
    EXPECT_EQ(mappings().at(before + 1).targetFieldID, companyName);

    // "Choose field" again clears the choice.
    QTest::keyClick(view()->rows().at(before)->findChild<AutomationDropdownField*>()->comboBox(), Qt::Key_Up);
    settle();
    // The placeholder is stored as no field at all, not as an id.
    EXPECT_EQ(mappings().at(before).targetFieldID, std::nullopt);

    // The value goes into the second new row, because the first is removed below and the text has
    // to survive that.
    auto* value = view()->rows().at(before + 1)->findChild<AutomationTemplateTextEditor*>();
    EXPECT_EQ(value->accessibleName(), QStringLiteral("Value"));
    // The click goes to the viewport, the part of a scrolling editor that receives the mouse,
    // while the keys go to the editor itself.
    QTest::mouseClick(value->viewport(), Qt::LeftButton);
    QTest::keyClicks(value, QStringLiteral("Acme"));
    settle();
    // Checks the newest draft passed to the callback; its last mapping is the second new row.
    EXPECT_EQ(published.last().createRecordMappings.last().valueTemplate, QStringLiteral("Acme"));

    auto* remove = view()->rows().at(before)->findChild<SheetButton*>(QStringLiteral("draft-row-remove"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove field"));
    QTest::mouseClick(remove, Qt::LeftButton);
    settle();
    // Compares ids because the second row now sits at index `before`, where the removed one was; a
    // check by position could not tell them apart.
    QList<QUuid> ids;
    for (const AutomationCreateRecordFieldMapping& mapping : mappings())
        ids.append(mapping.id);
    EXPECT_FALSE(ids.contains(first));
    EXPECT_TRUE(ids.contains(second));
    // The typed text stayed with its own mapping and was not lost or shifted by the removal.
    EXPECT_EQ(mappings().last().valueTemplate, QStringLiteral("Acme"));
}

} // namespace
} // namespace zavovoz::testing
