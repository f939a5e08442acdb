// The drawn trigger form, driven with QTest events: choosing a kind, switching kinds and
// tables, the button field and its hint, the frequency, the watched-field selector and the
// sections' help; and grabs of each kind's form in light and dark at the default and the
// smallest window size (saved to ZAVOVOZ_SCREENSHOT_DIR when set, to be looked at).
#include "FormScreens.h"
#include "TriggerFormFixture.h"

#include "AutomationEditor/AutomationDialogSummaryCard.h"
#include "AutomationEditor/AutomationDropdownField.h"
#include "AutomationEditor/AutomationRecordUpdatedFieldSelector.h"
#include "AutomationEditor/AutomationSidebarSection.h"
#include "AutomationEditor/AutomationTextDropdownField.h"
#include "AutomationEditor/AutomationTriggerFormSection.h"
#include "AutomationEditor/AutomationWebhookTriggerSetupView.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "DesignSystem/Surfaces/SheetPopover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace zavovoz::testing {
namespace {

using Kind = AutomationTriggerKind;

class TriggerFormSectionTest : public TriggerFormFixture {
protected:
    void TearDown() override
    {
        window.reset();
        Appearance::instance().setMode(AppearanceMode::light);
        TriggerFormFixture::TearDown();
    }
    // The form in a scrolling window of the project window's default size; its drafts go to
    // `published` at once (the hand-fired timer).
    AutomationTriggerFormSection& show(
        const Automation& automation, AutomationSectionChrome chrome = AutomationSectionChrome::hidden)
    {
        form = new AutomationTriggerFormSection(*formStore, automation, chrome, nullptr, timer.timer());
        QObject::connect(form, &AutomationTriggerFormSection::draftChanged, form,
            [this](const AutomationTrigger& trigger, const std::optional<AutomationSchedule>& schedule) {
                published.append({ trigger, schedule });
            });
        bool exposed = false;
        window = showFormInWindow(form, &exposed);
        EXPECT_TRUE(exposed);
        settle();
        return *form;
    }
    static void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    template <class T> T* named(const QString& name) const { return form->findChild<T*>(name); }
    bool shows(const char* name) const { return named<QWidget>(QString::fromLatin1(name)) != nullptr; }
    QStringList hints() const
    {
        QStringList texts;
        for (SheetInlineHint* hint : form->findChildren<SheetInlineHint*>())
            texts.append(hint->textLabel()->text());
        return texts;
    }
    static void pick(QComboBox* box, const QString& title)
    {
        const int index = box->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        settle();
    }
    void pickKind(const QString& title)
    {
        pick(named<AutomationTextDropdownField>(QStringLiteral("trigger-form-kind"))->comboBox(), title);
    }
    void grabAll(const QString& name)
    {
        const QList<QSize> sizes { QSize(1180, 760), QSize(1080, 720) };
        const QList<QImage> images = grabInBothAppearances(*window, name, sizes);
        for (qsizetype index = 0; index < images.size(); ++index)
            EXPECT_EQ(images.at(index).size(), sizes.at(index % sizes.size()) * window->devicePixelRatioF());
    }

    // A popover's grabs in light and dark at its own size.
    static void grabPopover(QWidget* popover, const QString& name)
    {
        const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            QTest::qWait(30);
            const QImage image = popover->grab().toImage();
            EXPECT_FALSE(image.isNull());
            if (!shots.isEmpty())
                image.save(QDir(shots).filePath(name + QLatin1Char('-') + Appearance::rawValue(mode) + ".png"));
        }
        Appearance::instance().setMode(AppearanceMode::light);
    }

    std::unique_ptr<QWidget> window;
    AutomationTriggerFormSection* form = nullptr;
};

TEST_F(TriggerFormSectionTest, ANewTriggerShowsTheKindsAndAChoiceOpensItsForm)
{
    show(automationWith(Kind::buttonClick, false), AutomationSectionChrome::shown);
    QStringList rows;
    for (SheetChoiceRow* row : form->findChildren<SheetChoiceRow*>())
        rows.append(row->content().title);
    EXPECT_EQ(rows,
        (QStringList {
            "Button clicked", "Record created", "Record updated", "Record matches conditions", "Scheduled time" }));
    EXPECT_FALSE(shows("trigger-form-details"));
    auto* chooser = named<AutomationSidebarSection>(QStringLiteral("trigger-form-chooser"));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->titleLabel()->text(), QStringLiteral("TRIGGER DETAILS"));
    EXPECT_EQ(chooser->helpIcon()->accessibleName(), QStringLiteral("Trigger details help"));
    grabAll(QStringLiteral("trigger-form-chooser"));
    timer.fire();
    EXPECT_TRUE(published.isEmpty());

    QTest::mouseClick(named<SheetChoiceRow>(QStringLiteral("trigger-form-choice-recordCreated")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(shows("trigger-form-details"));
    EXPECT_EQ(named<AutomationTextDropdownField>(QStringLiteral("trigger-form-kind"))->currentValue(),
        QStringLiteral("recordCreated"));
    auto* summary = named<AutomationDialogSummaryCard>(QStringLiteral("trigger-form-summary"));
    EXPECT_EQ(summary->detailLabel()->text(), QStringLiteral("Orders - any new record"));
    // The step cards' tile and texts on the panel surface with the panel stroke.
    EXPECT_EQ(summary->titleLabel()->font().weight(), QFont::Normal);
    EXPECT_EQ(summary->titleLabel()->font(), DesignTokens::bodyFont.font());
    EXPECT_EQ(summary->detailLabel()->color(), DesignTokens::textTertiary);
    EXPECT_EQ(summary->iconTile()->size(), QSize(34, 34));
    EXPECT_EQ(summary->iconTile()->foreground(), DesignTokens::plumDeep);
    EXPECT_EQ(summary->iconTile()->fill(), DesignTokens::secondaryBackground);
    EXPECT_EQ(summary->panel()->fill(), DesignTokens::secondaryBackground);
    EXPECT_EQ(summary->panel()->stroke(), DesignTokens::controlBorder);
    EXPECT_EQ(summary->panel()->radius(), 8);
    timer.fire();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().trigger.kind, Kind::recordCreated);
    EXPECT_EQ(published.first().trigger.tableID, ordersID);
    // The form saves nothing itself.
    EXPECT_TRUE(store->workbook().automations().isEmpty());
}

TEST_F(TriggerFormSectionTest, EachKindShowsTheSectionsItNeedsAndWritesItsDraft)
{
    show(automationWith(Kind::recordCreated));
    timer.fire();
    published.clear();
    struct Case {
        QString title;
        Kind kind;
        bool schedule;
        bool conditions;
        bool buttonField;
        bool watchedFields;
        QString helpText;
    };
    for (const Case& c : {
             Case { "Scheduled time", Kind::scheduledTime, true, true, false, false,
                 "Runs on a schedule, then checks records against the conditions below." },
             Case { "Record matches conditions", Kind::recordMatchesConditions, false, true, false, false,
                 "Runs when a record is created or edited while it matches the conditions below. Editing a "
                 "matching record again runs it again." },
             Case { "Button clicked", Kind::buttonClick, false, false, true, false,
                 "Runs when someone clicks a button field in the selected table." },
             Case { "Record updated", Kind::recordUpdated, false, false, false, true,
                 "Runs when watched fields change on a record in the selected table." },
         }) {
        SCOPED_TRACE(c.title.toStdString());
        pickKind(c.title);
        EXPECT_EQ(shows("trigger-form-schedule"), c.schedule);
        EXPECT_EQ(shows("trigger-form-conditions"), c.conditions);
        EXPECT_EQ(shows("trigger-form-button-field"), c.buttonField);
        EXPECT_EQ(shows("trigger-form-watched-fields"), c.watchedFields);
        EXPECT_FALSE(shows("trigger-form-webhook")) << "no webhook without a cloud project";
        EXPECT_EQ(named<AutomationSidebarSection>(QStringLiteral("trigger-form-details"))->helpIcon()->helpText(),
            c.helpText);
        timer.fire();
        ASSERT_FALSE(published.isEmpty());
        EXPECT_EQ(published.last().trigger.kind, c.kind);
        EXPECT_EQ(published.last().schedule.has_value(), c.schedule);
    }

    // The frequency's segments write the schedule.
    pickKind(QStringLiteral("Scheduled time"));
    auto* frequency = named<SheetSegmentedControl>(QStringLiteral("trigger-form-frequency"));
    ASSERT_NE(frequency, nullptr);
    QTest::mouseClick(frequency->segments().at(2), Qt::LeftButton);
    settle();
    EXPECT_EQ(named<SheetSegmentedControl>(QStringLiteral("trigger-form-frequency"))->selectedIndex(), 2);
    timer.fire();
    ASSERT_TRUE(published.last().schedule);
    EXPECT_EQ(published.last().schedule->frequency(), AutomationScheduleFrequency::weekly);
}

TEST_F(TriggerFormSectionTest, AButtonTriggerNeedsATableWithAButtonField)
{
    show(automationWith(Kind::buttonClick));
    auto* button = named<AutomationDropdownField>(QStringLiteral("trigger-form-button-field"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->comboBox()->isEnabled());
    pick(button->comboBox(), QStringLiteral("Approve"));
    timer.fire();
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.last().trigger.fieldID, approve);

    pick(named<AutomationDropdownField>(QStringLiteral("trigger-form-table"))->comboBox(), QStringLiteral("Customers"));
    button = named<AutomationDropdownField>(QStringLiteral("trigger-form-button-field"));
    EXPECT_FALSE(button->comboBox()->isEnabled());
    EXPECT_EQ(button->comboBox()->currentText(), QStringLiteral("Choose button field"));
    EXPECT_EQ(hints(), QStringList { QStringLiteral("This table does not have a button field yet.") });
    timer.fire();
    EXPECT_FALSE(published.last().trigger.fieldID);

    pick(named<AutomationDropdownField>(QStringLiteral("trigger-form-table"))->comboBox(),
        QStringLiteral("Choose table"));
    EXPECT_FALSE(named<AutomationDropdownField>(QStringLiteral("trigger-form-button-field"))->comboBox()->isEnabled());
    EXPECT_TRUE(hints().isEmpty());
    EXPECT_EQ(form->model().triggerSummary(), QStringLiteral("Choose a table."));
}

TEST_F(TriggerFormSectionTest, TheWatchedFieldSelectorWritesEveryClickAndStaysOpen)
{
    show(automationWith(Kind::recordUpdated));
    auto* selector = named<AutomationRecordUpdatedFieldSelector>(QStringLiteral("trigger-form-watched-fields"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->summary(), QStringLiteral("All fields"));
    EXPECT_TRUE(selector->previewTitles().isEmpty());
    QTest::mouseClick(selector->control(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(selector->popover());
    const auto titles = [&] {
        QStringList shown;
        for (AutomationRecordUpdatedFieldSelectorRow* row : selector->popoverRows())
            shown.append(row->accessibleName() + QLatin1Char(':') + row->accessibleDescription());
        return shown;
    };
    EXPECT_EQ(titles(),
        (QStringList { "All fields:Selected", "Name:Not selected", "Status:Not selected", "Approve:Not selected" }));

    QTest::mouseClick(selector->popoverRows().at(2), Qt::LeftButton);
    settle();
    ASSERT_TRUE(selector->popover()) << "a row click leaves the popover open";
    EXPECT_EQ(selector->summary(), QStringLiteral("Status"));
    EXPECT_EQ(titles(),
        (QStringList { "All fields:Not selected", "Name:Not selected", "Status:Selected", "Approve:Not selected" }));
    QTest::mouseClick(selector->popoverRows().at(1), Qt::LeftButton);
    settle();
    EXPECT_EQ(selector->summary(), QStringLiteral("Watching 2 fields"));
    EXPECT_EQ(selector->previewTitles(), (QStringList { "Name", "Status" }));
    EXPECT_EQ(form->model().state().watchedFieldIDs, (QList<QUuid> { orderName, orderStatus }));
    grabPopover(selector->popover(), QStringLiteral("trigger-form-watched-fields-popover"));
    timer.fire();
    EXPECT_EQ(published.last().trigger.watchedFieldIDs, (QList<QUuid> { orderName, orderStatus }));

    // The search narrows the fields only.
    QTest::keyClicks(selector->searchField(), QStringLiteral(" NAM "));
    settle();
    EXPECT_EQ(titles(), (QStringList { "All fields:Not selected", "Name:Selected" }));
    QTest::mouseClick(selector->popoverRows().at(0), Qt::LeftButton);
    settle();
    EXPECT_EQ(selector->summary(), QStringLiteral("All fields"));
    EXPECT_FALSE(form->model().state().watchedFieldIDs);
    selector->popover()->close();
    settle();
    EXPECT_FALSE(selector->popover());
}

TEST_F(TriggerFormSectionTest, ADeletedWatchedFieldStaysListedUntilRemoved)
{
    const QUuid deleted = QUuid::createUuid();
    Automation automation = automationWith(Kind::recordUpdated);
    automation.trigger.watchedFieldIDs = QList<QUuid> { deleted };
    show(automation);
    auto* selector = named<AutomationRecordUpdatedFieldSelector>(QStringLiteral("trigger-form-watched-fields"));
    EXPECT_EQ(selector->summary(), QStringLiteral("Missing field"));
    EXPECT_EQ(selector->previewTitles(), QStringList { QStringLiteral("Deleted field") });
    selector->togglePopover();
    settle();
    ASSERT_EQ(selector->popoverRows().size(), 5);
    AutomationRecordUpdatedFieldSelectorRow* missing = selector->popoverRows().last();
    EXPECT_EQ(missing->accessibleName(), QStringLiteral("Deleted field"));
    EXPECT_EQ(missing->accessibleDescription(), QStringLiteral("Selected"));

    // Every row is padded 8 on both sides; the symbol rows centre their symbol in a box 18
    // wide, 8 before the title, with the subtitle 1 below it in the regular 12-point font.
    for (AutomationRecordUpdatedFieldSelectorRow* row : selector->popoverRows()) {
        EXPECT_EQ(row->leadingView()->x(), 8) << row->accessibleName().toStdString();
        EXPECT_EQ(row->width() - row->checkSymbol()->geometry().right() - 1, 8) << row->accessibleName().toStdString();
        EXPECT_GE(row->height(), 32);
    }
    QWidget* icon = missing->leadingView();
    EXPECT_EQ(icon->width(), 18);
    EXPECT_EQ(missing->titleLabel()->x() - (icon->x() + icon->width()), 8);
    EXPECT_EQ(missing->titleLabel()->text(), QStringLiteral("Deleted field"));
    ASSERT_NE(missing->subtitleLabel(), nullptr);
    EXPECT_EQ(missing->subtitleLabel()->text(), QStringLiteral("Remove this missing field"));
    EXPECT_EQ(missing->subtitleLabel()->font().weight(), QFont::Normal);
    EXPECT_EQ(missing->subtitleLabel()->font().pixelSize(), 12);
    EXPECT_EQ(missing->subtitleLabel()->y() - missing->titleLabel()->geometry().bottom() - 1, 1);

    // Hovered, the row is the hover fill out to its edges, with no outline; at rest it is clear.
    const QList<QPoint> edges { QPoint(missing->width() / 2, 0), QPoint(0, missing->height() / 2),
        QPoint(missing->width() - 1, missing->height() / 2),
        QPoint(missing->checkSymbol()->x() - 4, missing->height() - 1) };
    const QPointF centre = QRectF(missing->rect()).center();
    QEnterEvent enter(centre, missing->mapTo(missing->window(), centre), missing->mapToGlobal(centre));
    QApplication::sendEvent(missing, &enter);
    ASSERT_TRUE(missing->isHovered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !missing->isHoverAnimating(); }, 2000));
    const QImage hovered = missing->grab().toImage();
    for (const QPoint at : edges)
        EXPECT_EQ(hovered.pixelColor(at).rgb(), DesignTokens::hoverFill.resolved().rgb()) << at.x() << "," << at.y();
    grabPopover(selector->popover(), QStringLiteral("trigger-form-watched-fields-popover-hovered"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(missing, &leave);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !missing->isHoverAnimating(); }, 2000));
    const QImage left = missing->grab().toImage();
    for (const QPoint at : edges)
        EXPECT_EQ(left.pixelColor(at), missing->palette().color(QPalette::Window)) << at.x() << "," << at.y();

    QTest::keyClicks(selector->searchField(), QStringLiteral("zzz"));
    settle();
    ASSERT_EQ(selector->popoverRows().size(), 2) << "All fields and the missing field remain";
    QTest::mouseClick(selector->popoverRows().last(), Qt::LeftButton);
    settle();
    EXPECT_EQ(selector->summary(), QStringLiteral("All fields"));
    EXPECT_FALSE(form->model().state().watchedFieldIDs);
}

TEST_F(TriggerFormSectionTest, ADisabledSelectorKeepsItsChipsButDoesNotOpen)
{
    const QList<LinkedRecordFieldOption> fields = store->automationOptions().automationTriggerFieldOptions(ordersID);
    QWidget host;
    auto* selector = new AutomationRecordUpdatedFieldSelector(
        QList<QUuid> { orderName, orderStatus, approve, QUuid::createUuid(), QUuid::createUuid() }, fields, true);
    (new QVBoxLayout(&host))->addWidget(selector);
    host.resize(360, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(selector->previewTitles(), (QStringList { "Name", "Status", "Approve", "+2" }));
    QTest::mouseClick(selector->control(), Qt::LeftButton);
    selector->togglePopover();
    settle();
    EXPECT_FALSE(selector->popover());
    EXPECT_EQ(selector->summaryLabel()->text(), QStringLiteral("Watching 5 fields"));
    // Too narrow for the chips: the summary shows in their place.
    EXPECT_TRUE(selector->previewShowsChips());
    host.resize(120, 200);
    settle();
    EXPECT_FALSE(selector->previewShowsChips());
}

TEST_F(TriggerFormSectionTest, TheHelpIconOpensAndClosesItsPopover)
{
    show(automationWith(Kind::recordCreated));
    auto* details = named<AutomationSidebarSection>(QStringLiteral("trigger-form-details"));
    AutomationSidebarHelpIcon* icon = details->helpIcon();
    ASSERT_NE(icon, nullptr);
    QTest::mouseClick(icon, Qt::LeftButton);
    settle();
    ASSERT_TRUE(icon->isShowingHelp());
    EXPECT_EQ(icon->popover()->width(), 240);
    // The help text, 12 points in from every edge of the 240-point box.
    auto* help = icon->popover()->findChild<QWidget*>(QStringLiteral("automation-sidebar-help-text"));
    ASSERT_NE(help, nullptr);
    const QRect inBox(help->mapTo(icon->popover(), QPoint(0, 0)), help->size());
    EXPECT_EQ(inBox.left(), 12);
    EXPECT_EQ(icon->popover()->width() - inBox.right() - 1, 12);
    EXPECT_EQ(inBox.top(), 12);
    EXPECT_EQ(icon->popover()->height() - inBox.bottom() - 1, 12);
    grabPopover(icon->popover(), QStringLiteral("trigger-form-help-popover"));
    icon->popover()->close();
    settle();
    EXPECT_FALSE(icon->isShowingHelp());
    QTest::mouseClick(icon, Qt::LeftButton);
    settle();
    EXPECT_TRUE(icon->isShowingHelp()) << "after a dismissal the next click opens it again";
    QTest::mouseClick(icon, Qt::LeftButton);
    settle();
    EXPECT_FALSE(icon->isShowingHelp());
}

TEST_F(TriggerFormSectionTest, AFlushOfTheFormEmitsTheWaitingDraft)
{
    show(automationWith(Kind::recordCreated));
    timer.fire();
    published.clear();
    pick(named<AutomationDropdownField>(QStringLiteral("trigger-form-table"))->comboBox(), QStringLiteral("Customers"));
    ASSERT_TRUE(published.isEmpty());
    form->flush();
    ASSERT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().trigger.tableID, customersID);
    timer.fire();
    EXPECT_EQ(published.size(), 1);
}

TEST_F(TriggerFormSectionTest, EveryKindsFormIsGrabbedInBothAppearances)
{
    for (const Kind kind : { Kind::buttonClick, Kind::recordCreated, Kind::recordUpdated, Kind::recordMatchesConditions,
             Kind::scheduledTime, Kind::webhookReceived }) {
        Automation automation = automationWith(kind);
        if (kind == Kind::recordUpdated)
            automation.trigger.watchedFieldIDs = QList<QUuid> { orderName, orderStatus };
        if (kind == Kind::recordMatchesConditions || kind == Kind::scheduledTime)
            automation.trigger.conditions = { condition(orderStatus, QStringLiteral("Open")) };
        show(automation, AutomationSectionChrome::shown);
        if (kind == Kind::webhookReceived) {
            EXPECT_TRUE(shows("trigger-form-webhook"));
        }
        grabAll(QStringLiteral("trigger-form-") + rawValue(kind));
    }
}

} // namespace
} // namespace zavovoz::testing
