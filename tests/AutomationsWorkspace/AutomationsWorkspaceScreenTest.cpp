// The automations workspace drawn on a real project, driven with QTest events and checked in
// the store: a starter becomes a builder whose new step is chosen, filled in and saved; the
// header's switch, a rename and a delete from the list; a save the project refuses keeps the
// banner with its reason. Grabs in light and dark at the default and the smallest window size
// go to ZAVOVOZ_SCREENSHOT_DIR when it is set, to be looked at.
#include "AutomationsFixture.h"
#include "FormScreens.h"
#include "StoreNavigation.h"

#include "AutomationEditor/AutomationActionFormSection.h"
#include "AutomationEditor/AutomationDraftValueTemplateEditor.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"
#include "AutomationsWorkspace/AutomationBuilderState.h"
#include "AutomationsWorkspace/AutomationBuilderView.h"
#include "AutomationsWorkspace/AutomationEmptyStateView.h"
#include "AutomationsWorkspace/AutomationFlowSection.h"
#include "AutomationsWorkspace/AutomationListRow.h"
#include "AutomationsWorkspace/AutomationUnsavedChangesBanner.h"
#include "AutomationsWorkspace/AutomationsNavigation.h"
#include "AutomationsWorkspace/AutomationsSidebarView.h"
#include "AutomationsWorkspace/AutomationsWorkspaceDetailView.h"
#include "DesignSystem/Controls/SheetDashedAddButton.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/Rows/SheetSidebarButtonRow.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPopover.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

namespace zavovoz::testing {
namespace {

using Kind = AutomationTriggerKind;

class AutomationsWorkspaceScreenTest : public AutomationsFixture {
protected:
    void TearDown() override
    {
        window.reset();
        navigation.reset();
        AutomationsFixture::TearDown();
    }

    void show(const QList<Automation>& automations = {})
    {
        open(automations);
        navigation = std::make_unique<StoreNavigation>(*store);
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        sidebar = new AutomationsSidebarView(*store, *navigation, 80);
        detail = new AutomationsWorkspaceDetailView(*store, *navigation);
        row->addWidget(sidebar);
        row->addWidget(detail, 1);
        window->resize(1180, 760);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
    }
    AutomationBuilderView* builder() const { return detail->builder(); }
    template <class T> T* named(const QString& name) const { return window->findChild<T*>(name); }
    void grab(const QString& name) { grabInBothAppearances(*window, name); }
    AutomationAddStepRow* addRow(const QString& title) const
    {
        for (AutomationAddStepRow* row : builder()->flow()->addStepRows()) {
            if (row->button()->text() == title)
                return row;
        }
        return nullptr;
    }

    std::unique_ptr<StoreNavigation> navigation;
    std::unique_ptr<QWidget> window;
    AutomationsSidebarView* sidebar = nullptr;
    AutomationsWorkspaceDetailView* detail = nullptr;
};

TEST_F(AutomationsWorkspaceScreenTest, AStarterBecomesABuilderWhoseNewStepIsFilledInAndSaved)
{
    show();
    ASSERT_NE(detail->emptyState(), nullptr);
    EXPECT_TRUE(sidebar->rows().isEmpty());
    const QList<QAbstractButton*> starters = detail->emptyState()->templateRows();
    ASSERT_EQ(starters.size(), 3);
    EXPECT_EQ(
        starters.at(1)->accessibleName(), QStringLiteral("Create automation: When a record changes, update a field"));
    grab(QStringLiteral("automations-empty"));

    QTest::mouseClick(starters.at(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return builder() != nullptr; }, 5000));
    settle();
    ASSERT_EQ(store->workbook().automations().size(), 1);
    const Automation created = store->workbook().automations().first();
    EXPECT_EQ(created.name, QStringLiteral("Update a field when a record changes"));
    EXPECT_EQ(navigation->highlightedAutomationID(), created.id);
    ASSERT_EQ(sidebar->rows().size(), 1);
    EXPECT_TRUE(sidebar->rows().first()->button()->isSelected());
    QList<AutomationOverviewCard*> cards = builder()->flow()->cards();
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first()->content().title, QStringLiteral("When record updated"));
    EXPECT_EQ(cards.first()->content().detail, QStringLiteral("Tasks - any edited record"));

    // "Select action" opens the chooser of a new step.
    AutomationAddStepRow* select = addRow(QStringLiteral("Select action"));
    ASSERT_NE(select, nullptr);
    QTest::mouseClick(select->button(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return builder()->sidebarColumn()->width() == AutomationEditorSidebar::width + 1; }, 5000));
    settle();
    EXPECT_EQ(builder()->sidebar()->titleLabel()->text(), QStringLiteral("Add action"));
    auto* choice = builder()->sidebar()->findChild<SheetChoiceRow*>(QStringLiteral("action-form-choice-updateField"));
    ASSERT_NE(choice, nullptr);
    QTest::mouseClick(choice, Qt::LeftButton);
    settle();
    ASSERT_TRUE(builder()->banner()->isVisible());
    EXPECT_FALSE(builder()->banner()->saveButton()->isEnabled());

    // The field and the value make it runnable; saving writes it, off.
    auto* field = builder()->sidebar()->findChild<AutomationDropdownField*>(QStringLiteral("action-form-target-field"));
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field->comboBox(), Qt::Key_Down);
    QTest::keyClick(field->comboBox(), Qt::Key_Down);
    settle();
    auto* value
        = builder()->sidebar()->findChild<AutomationDraftValueTemplateEditor*>(QStringLiteral("action-form-template"));
    ASSERT_NE(value, nullptr);
    value->editor()->setFocus();
    QTest::keyClicks(value->editor(), QStringLiteral("seen"));
    settle();
    EXPECT_EQ(builder()->flow()->cards().size(), 2);
    ASSERT_TRUE(builder()->banner()->saveButton()->isEnabled())
        << builder()->banner()->messageLabel()->text().toStdString();
    grab(QStringLiteral("automations-builder-editing"));
    QTest::mouseClick(builder()->banner()->saveButton(), Qt::LeftButton);
    settle();
    const Automation saved = stored(created.id);
    ASSERT_EQ(saved.resolvedActions().size(), 1);
    EXPECT_EQ(saved.resolvedActions().first().targetFieldID, status());
    EXPECT_EQ(saved.resolvedActions().first().valueTemplate, QStringLiteral("seen"));
    EXPECT_FALSE(saved.isEnabled);
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated automation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !builder()->banner()->isVisible(); }, 5000));

    // Closing the sidebar leaves the flow alone.
    QTest::mouseClick(builder()->sidebar()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !builder()->sidebarColumn()->isVisible(); }, 5000));
    grab(QStringLiteral("automations-builder"));
}

TEST_F(AutomationsWorkspaceScreenTest, TheSwitchARenameAndADeleteGoThroughTheStore)
{
    AutomationTrigger updated = trigger(Kind::recordUpdated);
    Automation first = automation(QStringLiteral("First"), updated, { statusStep() }, 0, 1);
    Automation second = automation(QStringLiteral("Second"), updated, { statusStep() }, 0, 2);
    Automation unfinished = automation(QStringLiteral("Unfinished"), updated, {}, 1);
    show({ unfinished, second, first });
    // The first in list order is selected when the workspace first shows.
    ASSERT_NE(builder(), nullptr);
    EXPECT_EQ(builder()->state().automation().id, first.id);
    QStringList names;
    for (AutomationListRow* row : sidebar->rows())
        names.append(row->automation().name);
    EXPECT_EQ(names, (QStringList { "First", "Second", "Unfinished" }));

    AutomationBuilderHeader* header = builder()->header();
    EXPECT_EQ(header->stateLabel()->text(), QStringLiteral("Off"));
    EXPECT_EQ(header->enabledSwitch()->toolTip(), QStringLiteral("Turn on automation"));
    QTest::mouseClick(header->enabledSwitch(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(stored(first.id).isEnabled);
    EXPECT_EQ(header->stateLabel()->text(), QStringLiteral("On"));
    EXPECT_TRUE(header->enabledSwitch()->isOn());
    // Switching on is not a draft change.
    EXPECT_FALSE(builder()->banner()->isVisible());
    QTest::mouseClick(header->enabledSwitch(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(stored(first.id).isEnabled);

    // An automation without steps cannot be switched on.
    QTest::mouseClick(sidebar->rows().at(2)->button(), Qt::LeftButton);
    settle();
    ASSERT_EQ(builder()->state().automation().id, unfinished.id);
    EXPECT_FALSE(header->enabledSwitch()->isEnabled());
    EXPECT_EQ(sidebar->rows().at(2)->statusHelpText(), QStringLiteral("Unfinished. When record updated"));

    // A rename from the row's menu, trimmed.
    AutomationListRow* row = sidebar->rows().at(1);
    row->beginRename();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->renamePopover() && row->renamePopover()->isVisible(); }, 5000));
    row->renameField()->setText(QStringLiteral("  Renamed \n"));
    auto* done = row->renamePopover()->findChild<SheetButton*>(QStringLiteral("automation-rename-done"));
    ASSERT_NE(done, nullptr);
    QTest::mouseClick(done, Qt::LeftButton);
    settle();
    EXPECT_EQ(stored(second.id).name, QStringLiteral("Renamed"));
    EXPECT_EQ(store->statusText(), QStringLiteral("Renamed automation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !row->isRenaming(); }, 5000));

    // Deleting the selected one asks first, then selects the one that took its place.
    navigation->selectAutomation(first.id);
    settle();
    std::unique_ptr<QMenu> menu(sidebar->rows().at(0)->makeOptionsMenu(nullptr));
    QAction* remove = menu->findChild<QAction*>(QStringLiteral("automation-delete-action"));
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->deleteConfirmation() != nullptr; }, 5000));
    EXPECT_TRUE(exists(first.id));
    EXPECT_EQ(sidebar->deleteConfirmation()->informativeText(),
        QStringLiteral("This removes the automation, including its trigger, actions, and schedule settings."));
    sidebar->deleteConfirmation()->findChild<QPushButton*>(QStringLiteral("delete-automation-confirm"))->click();
    settle();
    EXPECT_FALSE(exists(first.id));
    EXPECT_EQ(store->gridSession().selectedAutomationID(), second.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->rows().size() == 2; }, 5000));
    EXPECT_TRUE(sidebar->rows().first()->button()->isSelected());
}

TEST_F(AutomationsWorkspaceScreenTest, DiscardBuildsTheOpenStepEditorAgainFromTheSavedStep)
{
    Automation saved = automation(QStringLiteral("Mark"), trigger(Kind::recordCreated), { statusStep() });
    show({ saved });
    ASSERT_NE(builder(), nullptr);
    QTest::mouseClick(builder()->flow()->cards().at(1)->cardButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return builder()->sidebarColumn()->width() == AutomationEditorSidebar::width + 1; }, 5000));
    settle();
    EXPECT_EQ(builder()->sidebar()->titleLabel()->text(), QStringLiteral("Action 1"));
    const auto valueEditor = [&] {
        return builder()->sidebar()->findChild<AutomationDraftValueTemplateEditor*>(
            QStringLiteral("action-form-template"));
    };
    ASSERT_NE(valueEditor(), nullptr);
    QPointer<AutomationDraftValueTemplateEditor> typedInto = valueEditor();
    typedInto->editor()->setFocus();
    typedInto->editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(typedInto->editor(), QStringLiteral(" twice"));
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return builder()->banner()->isVisible(); }, 5000));
    EXPECT_EQ(
        builder()->state().workingAutomation().resolvedActions().first().valueTemplate, QStringLiteral("seen twice"));

    // The step editor stays open and shows the saved value again, not what was typed.
    QTest::mouseClick(builder()->banner()->discardButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return typedInto.isNull(); }, 5000));
    settle();
    EXPECT_FALSE(builder()->banner()->isVisible());
    EXPECT_TRUE(builder()->sidebarColumn()->isVisible());
    ASSERT_NE(valueEditor(), nullptr);
    EXPECT_EQ(valueEditor()->editor()->toPlainText(), QStringLiteral("seen"));
    EXPECT_EQ(stored(saved.id).resolvedActions().first().valueTemplate, QStringLiteral("seen"));

    // The trigger opens in the same sidebar, read only.
    QTest::mouseClick(builder()->flow()->cards().at(0)->cardButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return named<QWidget>(QStringLiteral("automation-trigger-summary")); }, 5000));
    settle();
    EXPECT_EQ(builder()->sidebar()->titleLabel()->text(), QStringLiteral("Trigger"));
    EXPECT_EQ(valueEditor(), nullptr);
    grab(QStringLiteral("automations-trigger"));
}

TEST_F(AutomationsWorkspaceScreenTest, ARefusedSaveKeepsTheBannerAndShowsWhy)
{
    Automation saved = automation(QStringLiteral("Locked"), trigger(Kind::recordCreated), { statusStep() });
    show({ saved });
    ASSERT_NE(builder(), nullptr);
    builder()->state().applyActionDraft(statusStep(QStringLiteral("changed")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return builder()->banner()->isVisible(); }, 5000));
    EXPECT_EQ(builder()->banner()->messageLabel()->text(), QStringLiteral("Save changes to update this automation."));
    EXPECT_FALSE(builder()->banner()->refusalHint()->isVisible());

    openCloudProject(false);
    QTest::mouseClick(builder()->banner()->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(builder()->banner()->isVisible());
    ASSERT_TRUE(builder()->banner()->refusalHint()->isVisible());
    EXPECT_EQ(builder()->banner()->refusalHint()->textLabel()->text(),
        QStringLiteral("Not saved: This cloud project is read only"));
    EXPECT_EQ(stored(saved.id).resolvedActions().size(), 1);
    EXPECT_EQ(stored(saved.id).resolvedActions().first().valueTemplate, QStringLiteral("seen"));
    grab(QStringLiteral("automations-refused"));

    // Discarding returns to the stored steps and the banner goes.
    QTest::mouseClick(builder()->banner()->discardButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(builder()->banner()->isVisible());
    EXPECT_EQ(builder()->flow()->cards().size(), 2);
}

} // namespace
} // namespace zavovoz::testing
