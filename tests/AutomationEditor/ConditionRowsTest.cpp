// The condition rows driven with QTest events: adding needs fields, a new rule reads "equals"
// with an empty value, operators without a value hide and clear it, and removing keeps the
// others in order; every change is written to the list the host keeps.
#include "AutomationEditor/AutomationDraftConditionsView.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "FormScreens.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace zavovoz::testing {
namespace {

// Drives a live conditions view with simulated clicks and keys, then compares the list it reports
// with what its row widgets show. show() builds the view with a callback that overwrites
// `written`, which plays the host's stored list. It has to run before the other helpers, because
// `view` is null until then. The helpers search a row's children anew on each call, so a test sees
// the widgets that exist at that moment and not ones from before an edit.
class ConditionRowsTest : public ::testing::Test {
protected:
    void show(const QList<LinkedRecordFieldOption>& fields, const QList<AutomationConditionRule>& start = {})
    {
        // Seeds the host's copy, so `written` is right even before the first change; afterwards
        // the callback replaces the whole list and never appends to it.
        written = start;
        view = std::make_unique<AutomationDraftConditionsView>(
            start, fields, [this](const QList<AutomationConditionRule>& list) { written = list; });
        view->resize(640, 900);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    static void settle()
    {
        // The second pass gives work queued while the first one ran a chance to finish before a
        // test reads the rows.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Grabs in light and dark at two sizes, saved to ZAVOVOZ_SCREENSHOT_DIR when set.
    void grabAll()
    {
        for (const QImage& image :
            grabInBothAppearances(*view, QStringLiteral("conditions"), { QSize(640, 900), QSize(420, 700) }))
            EXPECT_FALSE(image.isNull());
    }
    QWidget* row(qsizetype index) const { return view->rows().at(index); }
    QComboBox* operation(qsizetype index) const
    {
        // Looked up by object name because a row holds another combo box as well, the one that
        // chooses the field.
        return row(index)->findChild<QComboBox*>(QStringLiteral("condition-operation"));
    }
    QLineEdit* value(qsizetype index) const
    {
        // Yields null when the row has no value field, which is how the tests tell that an
        // operator takes no value.
        return row(index)->findChild<QLineEdit*>(QStringLiteral("condition-value"));
    }
    // Picks the operator of that title with the keyboard.
    void pick(qsizetype index, const QString& title)
    {
        QComboBox* box = operation(index);
        const int target = box->findText(title);
        // findText gives -1 for an unknown title. Without this stop the second loop below would
        // press Up at index 0 forever, since 0 stays greater than -1.
        ASSERT_GE(target, 0);
        // At most one of the two loops does anything: from index 0 to a target of 3 this one
        // presses Down three times and the other is skipped.
        while (box->currentIndex() < target)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > target)
            QTest::keyClick(box, Qt::Key_Up);
        settle();
    }

    const QUuid name = QUuid::createUuid();
    const QUuid age = QUuid::createUuid();
    // Built from `name` and `age`, so it must stay declared after them: members are initialised in
    // declaration order.
    QList<LinkedRecordFieldOption> fields { { name, QStringLiteral("Name"), SheetColumnType::text },
        { age, QStringLiteral("Age"), SheetColumnType::number } };
    std::unique_ptr<AutomationDraftConditionsView> view;
    QList<AutomationConditionRule> written;
};

TEST_F(ConditionRowsTest, WithoutFieldsNothingCanBeAddedOrChosen)
{
    // A rule with just an id, to show that an existing row stays visible when there are no fields
    // to choose from.
    AutomationConditionRule kept;
    kept.id = QUuid::createUuid();
    show({}, { kept });
    EXPECT_FALSE(view->addButton()->isEnabled());
    ASSERT_EQ(view->rows().size(), 1);
    EXPECT_FALSE(row(0)->findChild<AutomationDropdownField*>()->comboBox()->isEnabled());
}

TEST_F(ConditionRowsTest, RulesAreAddedEditedClearedAndRemoved)
{
    show(fields);
    ASSERT_TRUE(view->addButton()->isEnabled());
    // Three rules, so that removing the first leaves two whose order can still be checked.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(view->addButton(), Qt::LeftButton);
        settle();
    }
    ASSERT_EQ(written.size(), 3);
    ASSERT_EQ(view->rows().size(), 3);
    EXPECT_EQ(operation(0)->currentText(), QStringLiteral("equals"));
    EXPECT_EQ(operation(0)->count(), 10);
    // Both dropdowns of a row are the kit's titled box, at most 360 points wide.
    auto* operationBox = row(0)->findChild<AutomationTextDropdownField*>();
    ASSERT_NE(operationBox, nullptr);
    EXPECT_EQ(operationBox->comboBox(), operation(0));
    EXPECT_NE(qobject_cast<SheetInputContainerChrome*>(operation(0)->parentWidget()), nullptr);
    EXPECT_EQ(operationBox->maximumWidth(), 360);
    EXPECT_EQ(operation(0)->accessibleName(), QStringLiteral("Condition, equals"));
    ASSERT_NE(value(0), nullptr);
    EXPECT_TRUE(value(0)->text().isEmpty());
    EXPECT_EQ(written.first().operation, ViewFilterOperation::equals);
    // A new rule has no field until one is picked, even though fields are on offer.
    EXPECT_EQ(written.first().fieldID, std::nullopt);

    // The first rule: a field, a value, then operators with and without a value.
    QTest::keyClick(row(0)->findChild<AutomationDropdownField*>()->comboBox(), Qt::Key_Down);
    settle();
    // One Down from the unset choice lands on the first option, "Name".
    EXPECT_EQ(written.first().fieldID, name);
    QTest::mouseClick(value(0), Qt::LeftButton);
    QTest::keyClicks(value(0), QStringLiteral("Ada"));
    // Read without settle(), so typing has to reach `written` during the key events themselves.
    EXPECT_EQ(written.first().value, QStringLiteral("Ada"));

    struct Step {
        const char* title;
        ViewFilterOperation operation;
        bool valueShown;
        const char* value;
    };
    // The order matters: "contains" keeps "Ada", "is empty" drops it, and the return to "contains"
    // shows an empty field, which proves the text was cleared and not merely hidden.
    const QList<Step> steps = {
        { "contains", ViewFilterOperation::contains, true, "Ada" },
        { "is empty", ViewFilterOperation::isEmpty, false, "" },
        { "contains", ViewFilterOperation::contains, true, "" },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.title);
        pick(0, QString::fromLatin1(step.title));
        EXPECT_EQ(written.first().operation, step.operation);
        EXPECT_EQ(written.first().value, QString::fromLatin1(step.value));
        EXPECT_EQ(value(0) != nullptr, step.valueShown);
        if (value(0)) {
            EXPECT_EQ(value(0)->text(), QString::fromLatin1(step.value));
        }
    }

    grabAll();
    // Ids are taken before the removal because positions shift: the rule at index 1 moves to index
    // 0.
    const QUuid second = written.at(1).id;
    const QUuid third = written.at(2).id;
    QTest::mouseClick(row(0)->findChild<SheetButton*>(QStringLiteral("draft-row-remove")), Qt::LeftButton);
    settle();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written.at(0).id, second);
    EXPECT_EQ(written.at(1).id, third);
    EXPECT_EQ(view->rows().size(), 2);
}

} // namespace
} // namespace zavovoz::testing
