// The automations workspace drawn on a real project, driven with QTest events and checked in
// the store: a starter becomes a builder whose new step is chosen, filled in and saved; the
// header's switch, a rename and a delete from the list; a save the project refuses keeps the
// banner with its reason; the trigger form in the sidebar, whose edits a save writes (also one
// made just before) and a discard takes back; the history button's sheet with the runs; the
// step form's chips and test response. Grabs in light and dark at the default and the
// smallest window size go to ZAVOVOZ_SCREENSHOT_DIR when it is set, to be looked at.
#include "AutomationsFixture.h"
#include "FormScreens.h"
#include "StoreNavigation.h"

#include "Automation/AutomationTemplateRenderer.h"
#include "AutomationEditor/AutomationActionFormSection.h"
#include "AutomationEditor/AutomationActionInlineTestResponse.h"
#include "AutomationEditor/AutomationDraftValueTemplateEditor.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/AutomationRecordUpdatedFieldSelector.h"
#include "AutomationEditor/AutomationRunHistorySheet.h"
#include "AutomationEditor/AutomationSidebarSection.h"
#include "AutomationEditor/AutomationTriggerFormSection.h"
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
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/Rows/SheetSelectableListRow.h"
#include "DesignSystem/Rows/SheetSidebarButtonRow.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPopover.h"
#include "Store/Core/EntryOperations.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/AutomationRuntimeModel.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/GridSessionModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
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
    // Opens the card at `index` in the sidebar and waits until the sidebar is out.
    void openCard(qsizetype index)
    {
        QTest::mouseClick(builder()->flow()->cards().at(index)->cardButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return builder()->sidebarColumn()->width() == AutomationEditorSidebar::width + 1; }, 5000));
        settle();
    }
    // Checks Tasks for Ada every day, from a start long past.
    Automation dailyAutomation(const QString& title, qint64 order = 0) const
    {
        AutomationTrigger scheduled = trigger(Kind::scheduledTime);
        scheduled.conditions = { { QUuid::createUuid(), name(), ViewFilterOperation::equals, QStringLiteral("Ada") } };
        Automation made = automation(title, scheduled, { statusStep() }, order);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'600'000'000, QTimeZone::utc());
        made.schedule = AutomationSchedule(QUuid::createUuid(), made.id, AutomationScheduleFrequency::daily, 1,
            QStringLiteral("UTC"), start, start.addDays(1), std::nullopt, AutomationScheduleMissedRunPolicy::skip,
            start, start);
        return made;
    }
    void chooseFrequency(int segment) const
    {
        auto* frequency = triggerForm()->findChild<SheetSegmentedControl*>(QStringLiteral("trigger-form-frequency"));
        ASSERT_NE(frequency, nullptr);
        QTest::mouseClick(frequency->segments().at(segment), Qt::LeftButton);
    }
    AutomationTriggerFormSection* triggerForm() const { return builder()->sidebar()->triggerForm(); }
    // Waits until the trigger form has nothing left to hand over.
    bool triggerFormSettled() const
    {
        return QTest::qWaitFor([&] { return triggerForm() && !triggerForm()->model().hasPendingPublish(); }, 5000);
    }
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
    // With room, the header text stands on one line above choices at most 460 wide.
    auto* text = detail->emptyState()->findChild<QLabel*>(QStringLiteral("automation-empty-state-text"));
    auto* choices = detail->emptyState()->findChild<QWidget*>(QStringLiteral("automation-empty-state-choices"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(choices, nullptr);
    EXPECT_EQ(choices->width(), AutomationEmptyStateView::choicesMaximumWidth);
    EXPECT_GT(text->width(), AutomationEmptyStateView::choicesMaximumWidth);
    EXPECT_LT(text->height(), 2 * QFontMetrics(text->font()).lineSpacing());
    EXPECT_EQ(text->x(), choices->x());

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
    // The form spans the sidebar; its section titles line up with the sidebar's title.
    auto* form = builder()->sidebar()->findChild<AutomationActionFormSection*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->mapTo(builder()->sidebar(), QPoint(0, 0)).x(), 0);
    auto* sectionTitle = form->findChild<AutomationSidebarSection*>()->titleLabel();
    EXPECT_EQ(sectionTitle->mapTo(builder()->sidebar(), QPoint(0, 0)).x(),
        builder()->sidebar()->titleLabel()->mapTo(builder()->sidebar(), QPoint(0, 0)).x());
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

    // The options button shows while the pointer is over the row, lit all that time.
    AutomationListRow* row = sidebar->rows().at(1);
    SheetButton* options = row->optionsButton();
    EXPECT_EQ(options->symbolSize(), 14);
    EXPECT_EQ(options->size(), QSize(24, 24));
    const QPointF centre = QRectF(row->rect()).center();
    QEnterEvent enter(centre, row->mapTo(row->window(), centre), row->mapToGlobal(centre));
    QApplication::sendEvent(row, &enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return options->isVisible() && !options->isAnimating(); }, 2000));
    EXPECT_EQ(options->currentLabel(), DesignTokens::textPrimary.resolved());
    EXPECT_EQ(options->currentFill(), DesignTokens::hoverFill.resolved());
    grabInBothAppearances(*window, QStringLiteral("automations-row-hovered"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !options->isAnimating(); }, 2000));
    EXPECT_EQ(options->currentLabel(), DesignTokens::textSecondary.resolved());

    // A rename from the row's menu, trimmed.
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

    // The trigger opens its form in the same sidebar, in place of the step's.
    QTest::mouseClick(builder()->flow()->cards().at(0)->cardButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return triggerForm() != nullptr; }, 5000));
    settle();
    EXPECT_EQ(builder()->sidebar()->titleLabel()->text(), QStringLiteral("Trigger"));
    EXPECT_EQ(valueEditor(), nullptr);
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

TEST_F(AutomationsWorkspaceScreenTest, TheTriggerFormsWatchedFieldsAreSavedAndADiscardShowsTheSavedOnesAgain)
{
    Automation saved = automation(QStringLiteral("Watch"), trigger(Kind::recordUpdated), { statusStep() });
    show({ saved });
    ASSERT_NE(builder(), nullptr);
    openCard(0);
    EXPECT_EQ(builder()->sidebar()->titleLabel()->text(), QStringLiteral("Trigger"));
    ASSERT_TRUE(triggerFormSettled());
    // The form's first draft is the stored trigger: nothing to save yet.
    settle();
    EXPECT_FALSE(builder()->banner()->isVisible());

    const auto watch = [&](int row) {
        auto* selector = triggerForm()->findChild<AutomationRecordUpdatedFieldSelector*>(
            QStringLiteral("trigger-form-watched-fields"));
        ASSERT_NE(selector, nullptr);
        QTest::mouseClick(selector->control(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(selector->popover());
        QTest::mouseClick(selector->popoverRows().at(row), Qt::LeftButton);
        selector->popover()->close();
        settle();
    };
    watch(2); // Status
    ASSERT_TRUE(QTest::qWaitFor([&] { return builder()->banner()->isVisible(); }, 5000));
    EXPECT_EQ(builder()->flow()->cards().first()->content().detail, QStringLiteral("Tasks - Status"));
    grab(QStringLiteral("automations-builder-trigger-form"));
    QTest::mouseClick(builder()->banner()->saveButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(stored(saved.id).trigger.watchedFieldIDs, QList<QUuid> { status() });
    EXPECT_FALSE(stored(saved.id).isEnabled);
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated automation"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !builder()->banner()->isVisible(); }, 5000));
    EXPECT_NE(triggerForm(), nullptr) << "a save with steps leaves the trigger open";

    // Watching Name too, then discarding: a new form shows what was saved.
    QPointer<AutomationTriggerFormSection> edited = triggerForm();
    watch(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return builder()->banner()->isVisible(); }, 5000));
    EXPECT_EQ(builder()->state().workingAutomation().trigger.watchedFieldIDs, (QList<QUuid> { name(), status() }));
    QTest::mouseClick(builder()->banner()->discardButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited.isNull() && triggerForm() != nullptr; }, 5000));
    settle();
    EXPECT_FALSE(builder()->banner()->isVisible());
    EXPECT_EQ(triggerForm()->model().state().watchedFieldIDs, QList<QUuid> { status() });
    auto* selector = triggerForm()->findChild<AutomationRecordUpdatedFieldSelector*>(
        QStringLiteral("trigger-form-watched-fields"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->summary(), QStringLiteral("Status"));
    ASSERT_TRUE(triggerFormSettled());
    settle();
    EXPECT_FALSE(builder()->banner()->isVisible());
    EXPECT_EQ(stored(saved.id).trigger.watchedFieldIDs, QList<QUuid> { status() });
}

TEST_F(AutomationsWorkspaceScreenTest, AFrequencyChosenJustBeforeASaveOrACloseIsKept)
{
    const Automation daily = dailyAutomation(QStringLiteral("Daily"));
    const QDateTime start = daily.schedule->startsAt();
    show({ daily });
    ASSERT_NE(builder(), nullptr);
    openCard(0);
    ASSERT_TRUE(triggerFormSettled());
    settle();
    EXPECT_FALSE(builder()->banner()->isVisible());

    chooseFrequency(2); // weekly
    ASSERT_TRUE(QTest::qWaitFor([&] { return builder()->banner()->isVisible(); }, 5000));
    QTest::mouseClick(builder()->banner()->saveButton(), Qt::LeftButton);
    settle();
    const Automation weekly = stored(daily.id);
    ASSERT_TRUE(weekly.schedule);
    EXPECT_EQ(weekly.schedule->frequency(), AutomationScheduleFrequency::weekly);
    EXPECT_EQ(weekly.schedule->id(), daily.schedule->id());
    EXPECT_EQ(weekly.schedule->interval(), 1);
    EXPECT_GT(weekly.schedule->startsAt(), start);
    EXPECT_GT(weekly.schedule->nextRunAt(), weekly.schedule->startsAt());

    // Hourly while the banner shows, and Save at once, well inside the form's wait: the save
    // takes the hourly schedule, and nothing comes after it.
    chooseFrequency(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return builder()->banner()->isVisible(); }, 5000));
    ASSERT_TRUE(triggerFormSettled());
    chooseFrequency(0);
    ASSERT_TRUE(triggerForm()->model().hasPendingPublish());
    QTest::mouseClick(builder()->banner()->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(stored(daily.id).schedule);
    EXPECT_EQ(stored(daily.id).schedule->frequency(), AutomationScheduleFrequency::hourly);
    ASSERT_TRUE(triggerFormSettled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !builder()->banner()->isVisible(); }, 5000));
    EXPECT_EQ(builder()->state().workingAutomation().schedule->frequency(), AutomationScheduleFrequency::hourly);

    // Daily and a close at once: the draft has it, the banner offers to save it.
    chooseFrequency(1);
    QTest::mouseClick(builder()->sidebar()->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(builder()->state().workingAutomation().schedule);
    EXPECT_EQ(builder()->state().workingAutomation().schedule->frequency(), AutomationScheduleFrequency::daily);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return builder()->banner()->isVisible() && !builder()->sidebarColumn()->isVisible(); }, 5000));
    EXPECT_EQ(stored(daily.id).schedule->frequency(), AutomationScheduleFrequency::hourly);

    // Opening the trigger again builds a new form from the draft.
    openCard(0);
    ASSERT_NE(triggerForm(), nullptr);
    EXPECT_EQ(triggerForm()->model().state().scheduleFrequency, AutomationScheduleFrequency::daily);
}

TEST_F(AutomationsWorkspaceScreenTest, ATriggerEditLeftInsideTheWaitNeverReachesTheNextAutomation)
{
    const Automation first = dailyAutomation(QStringLiteral("First"));
    const Automation second = dailyAutomation(QStringLiteral("Second"), 1);
    show({ first, second });
    ASSERT_EQ(builder()->state().automation().id, first.id);
    openCard(0);
    ASSERT_TRUE(triggerFormSettled());
    QPointer<AutomationTriggerFormSection> left = triggerForm();
    chooseFrequency(2);
    ASSERT_TRUE(left->model().hasPendingPublish());
    QTest::mouseClick(sidebar->rows().at(1)->button(), Qt::LeftButton);
    // The builder follows the selection a turn later, well before the form's wait is over.
    for (int turn = 0; turn < 4 && builder()->state().automation().id != second.id; ++turn)
        QApplication::processEvents();
    ASSERT_EQ(builder()->state().automation().id, second.id);
    ASSERT_TRUE(left && left->model().hasPendingPublish());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !left || !left->model().hasPendingPublish(); }, 5000));
    settle();
    EXPECT_FALSE(builder()->state().hasUnsavedChanges());
    EXPECT_FALSE(builder()->banner()->isVisible());
    EXPECT_EQ(builder()->state().workingAutomation().schedule->frequency(), AutomationScheduleFrequency::daily);
    EXPECT_EQ(stored(first.id).schedule->frequency(), AutomationScheduleFrequency::daily);
}

TEST_F(AutomationsWorkspaceScreenTest, TheHistoryButtonOpensTheSheetWithTheAutomationsRuns)
{
    AutomationTrigger renamed = trigger(Kind::recordUpdated);
    renamed.watchedFieldIDs = QList<QUuid> { name() };
    Automation marking = automation(QStringLiteral("Mark renames"), renamed, { statusStep() });
    marking.isEnabled = true;
    Automation other = automation(QStringLiteral("Other"), trigger(Kind::recordCreated), { statusStep() }, 1);
    show({ marking, other });
    ASSERT_NE(builder(), nullptr);
    AutomationBuilderHeader* header = builder()->header();
    EXPECT_EQ(header->historyButton()->toolTip(), QStringLiteral("View run history"));
    EXPECT_FALSE(header->showsUnseenRunDot());

    store->editing().setCellValue(QStringLiteral("Ann"), ViewCell(2, 1));
    ASSERT_TRUE(
        waitUntil([&] { return store->automationRuntime().latestAutomationRunDates().contains(marking.id); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return header->showsUnseenRunDot(); }, 5000));
    EXPECT_EQ(
        header->historyButton()->toolTip(), QStringLiteral("View run history. New runs since you last opened it."));
    // A 7-point dot on the button's top-trailing corner, a point further right and up.
    const QRect button = header->historyButton()->geometry();
    EXPECT_EQ(header->findChild<QWidget*>(QStringLiteral("automation-run-history-dot"))->geometry(),
        QRect(button.x() + button.width() - 6, button.y() - 1, 7, 7));

    QTest::mouseClick(header->historyButton(), Qt::LeftButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return header->runHistorySheet() && header->runHistorySheet()->isVisible(); }, 5000));
    AutomationRunHistorySheet* sheet = header->runHistorySheet();
    EXPECT_EQ(sheet->automationID(), marking.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->rows().size() == 1; }, 5000));
    ASSERT_EQ(sheet->runs().size(), 1);
    EXPECT_EQ(sheet->runs().first().automationID, marking.id);
    EXPECT_EQ(sheet->subtitleLabel()->text(), QStringLiteral("Showing the latest run"));
    EXPECT_FALSE(header->showsUnseenRunDot());
    EXPECT_TRUE(store->automationRuntime().automationRunHistorySeenDates().contains(marking.id));
    grab(QStringLiteral("automations-builder-history"));
    QWidget* dialog = sheet->window();
    ASSERT_TRUE(dialog->isModal());
    grabInBothAppearances(*dialog, QStringLiteral("automations-run-history-sheet"), { dialog->size() });

    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return header->runHistorySheet() == nullptr; }, 5000));
    EXPECT_FALSE(header->showsUnseenRunDot());
    EXPECT_EQ(header->historyButton()->toolTip(), QStringLiteral("View run history"));

    // The other automation's sheet has no runs.
    QTest::mouseClick(sidebar->rows().at(1)->button(), Qt::LeftButton);
    settle();
    ASSERT_EQ(builder()->state().automation().id, other.id);
    QTest::mouseClick(header->historyButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return header->runHistorySheet() != nullptr; }, 5000));
    EXPECT_EQ(header->runHistorySheet()->automationID(), other.id);
    EXPECT_TRUE(header->runHistorySheet()->runs().isEmpty());
    EXPECT_EQ(header->runHistorySheet()->subtitleLabel()->text(), QStringLiteral("No runs recorded"));
    QTest::keyClick(header->runHistorySheet(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return header->runHistorySheet() == nullptr; }, 5000));
}

TEST_F(AutomationsWorkspaceScreenTest, TheStepFormShowsItsTokenAsAChipAndItsTestResponseUnderTheToggle)
{
    const QString value = QStringLiteral("seen by ") + AutomationTemplateRenderer::fieldToken(name());
    Automation saved = automation(QStringLiteral("Sign"), trigger(Kind::recordCreated), { statusStep(value) });
    show({ saved });
    ASSERT_NE(builder(), nullptr);
    openCard(1);
    auto* editor
        = builder()->sidebar()->findChild<AutomationDraftValueTemplateEditor*>(QStringLiteral("action-form-template"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->editor()->storageTemplate(), value);
    EXPECT_EQ(editor->editor()->toPlainText(), QStringLiteral("seen by ") + QChar(QChar::ObjectReplacementCharacter));

    auto* test = builder()->sidebar()->findChild<SheetButton*>(QStringLiteral("action-form-test-button"));
    ASSERT_NE(test, nullptr);
    ASSERT_TRUE(test->isEnabled()) << test->toolTip().toStdString();
    QTest::mouseClick(test, Qt::LeftButton);
    const auto response = [&] {
        return builder()->sidebar()->findChild<AutomationActionInlineTestResponse*>(
            QStringLiteral("action-form-response-panel"));
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return builder()->state().actionTestReports().contains(saved.actions.first().id); }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return response() && !response()->showsRunningRow(); }, 5000));
    settle();
    QWidget* toggle = builder()->sidebar()->findChild<QWidget*>(QStringLiteral("action-form-response-header"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Response Succeeded"));
    EXPECT_GE(response()->mapTo(toggle->parentWidget(), QPoint(0, 0)).y(), toggle->geometry().bottom() + 8);
    ASSERT_NE(response()->inspector(), nullptr);
    builder()
        ->sidebar()
        ->findChild<QScrollArea*>(QStringLiteral("automation-editor-sidebar-scroll"))
        ->ensureWidgetVisible(response());
    grab(QStringLiteral("automations-builder-step-test"));
}

} // namespace
} // namespace zavovoz::testing
