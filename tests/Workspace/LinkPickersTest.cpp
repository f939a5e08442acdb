// The new column popover, the link, lookup and button set-ups and the linked-record picker,
// driven through the grid with QTest events on a project stored in a temporary library.

#include "GridFixture.h"
#include "LinkedRecordPickerClicks.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetFieldChrome.h"
#include "Grid/ColumnCreationPopoverView.h"
#include "Grid/GridPopover.h"
#include "Persistence/Sqlite/SqliteConnection.h"
#include "Persistence/Sqlite/SqliteRow.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Links/StoreLinkLists.h"
#include "Store/Links/StoreLinkPicker.h"
#include "Store/Links/StoreLinks.h"
#include "Store/Saving/LocalSaveQueue.h"
#include "Store/Views/StoreViews.h"
#include "TestSupport/PlainFieldBorder.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Kanban/KanbanRecordEditorView.h"
#include "Workspace/Pickers/ButtonFieldSetupView.h"
#include "Workspace/Pickers/GridFieldPopoverViews.h"
#include "Workspace/Pickers/LinkedRecordFieldSetupView.h"
#include "Workspace/Pickers/LinkedRecordPickerView.h"
#include "Workspace/Pickers/LookupFieldSetupView.h"
#include "Workspace/Pickers/SelectFieldSetupView.h"
#include "Workspace/RecordEditor/RecordEditorView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace zavovoz::testing {

namespace {

constexpr qint64 linkColumn = GridFixture::fieldCount + 1;

class LinkPickersTest : public GridFixture {
protected:
    // Orders (active) and Customers, each of `records` records, with the grid's popovers.
    void showOrdersAndCustomers(qint64 records = 8)
    {
        showProject(records, { QStringLiteral("Orders"), QStringLiteral("Customers") });
        grid().setFieldPopovers(std::make_shared<GridFieldPopoverViews>());
    }
    template <class View> View* shownPopover() const
    {
        QWidget* popover = grid().popovers().popover();
        return popover && popover->isVisible() ? popover->findChild<View*>() : nullptr;
    }
    // A new last column made through the new column popover.
    void createColumn(const QString& name, SheetColumnType type)
    {
        grid().presentColumnCreation(linkColumn, grid().cellAnchorRect(1, 1));
        auto* popover = shownPopover<ColumnCreationPopoverView>();
        ASSERT_NE(popover, nullptr);
        QTest::keyClicks(popover->nameField(), name);
        popover->typePicker()->setCurrentIndex(popover->typePicker()->findText(presentation(type).title));
        QTest::mouseClick(popover->createButton(), Qt::LeftButton);
        settle();
    }
    // A copy: the store replaces its workbook on every change.
    SpreadsheetSheet table(const QString& name) const
    {
        for (const SpreadsheetSheet& sheet : store->workbook().sheets()) {
            if (sheet.name() == name)
                return sheet;
        }
        return {};
    }
    // Orders' link field to Customers with its reverse field, made in the link set-up.
    void makeCustomerLink()
    {
        createColumn(QStringLiteral("Customer"), SheetColumnType::linkedRecord);
        auto* setup = shownPopover<LinkedRecordFieldSetupView>();
        ASSERT_NE(setup, nullptr);
        QTest::mouseClick(setup->doneButton(), Qt::LeftButton);
        settle();
    }
    void clickRow(LinkedRecordPickerView* picker, const QString& name)
    {
        clickPickerRow(picker, name);
        settle();
    }
    QList<QUuid> links(const QString& tableName, qint64 row, qint64 column) const
    {
        const SpreadsheetSheet sheet = table(tableName);
        return store->links().lists().linkedTargetRecordIDs(*sheet.recordID(row), *sheet.fieldID(column));
    }
    std::optional<qint64> reverseColumn() const
    {
        const auto link = table(QStringLiteral("Orders")).fieldOptions().value(linkColumn).linkedRecord;
        if (!link || !link->inverseFieldID)
            return std::nullopt;
        const qsizetype at = table(QStringLiteral("Customers")).fieldIDs().indexOf(*link->inverseFieldID);
        return at < 0 ? std::nullopt : std::optional<qint64>(at + 1);
    }
};

} // namespace

TEST_F(LinkPickersTest, ANewLinkColumnOpensItsSetupWhoseDoneMakesBothSides)
{
    showOrdersAndCustomers();
    createColumn(QStringLiteral("  Customer "), SheetColumnType::linkedRecord);
    const SpreadsheetSheet orders = table(QStringLiteral("Orders"));
    EXPECT_EQ(orders.fieldName(linkColumn), QStringLiteral("Customer"));
    EXPECT_EQ(orders.columnType(linkColumn), SheetColumnType::linkedRecord);
    auto* setup = shownPopover<LinkedRecordFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->tablePicker()->currentText(), QStringLiteral("Customers"));
    EXPECT_EQ(setup->displayFieldPicker()->currentText(), QStringLiteral("Name"));
    EXPECT_TRUE(setup->allowsMultipleToggle()->isChecked());
    EXPECT_TRUE(setup->reverseFieldToggle()->isChecked());
    EXPECT_EQ(setup->reverseFieldNameField()->text(), QStringLiteral("Orders"));
    EXPECT_FALSE(setup->showsNoTableHint());

    setup->fieldNameField()->selectAll();
    QTest::keyClicks(setup->fieldNameField(), QStringLiteral("Buyer"));
    QTest::mouseClick(setup->allowsMultipleToggle(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(setup->doneButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shownPopover<LinkedRecordFieldSetupView>(), nullptr);
    EXPECT_EQ(store->statusText(), QStringLiteral("Linked field configured"));
    const auto link = table(QStringLiteral("Orders")).fieldOptions().value(linkColumn).linkedRecord;
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(table(QStringLiteral("Orders")).fieldName(linkColumn), QStringLiteral("Buyer"));
    EXPECT_EQ(link->targetTableID, table(QStringLiteral("Customers")).id());
    EXPECT_FALSE(link->allowsMultiple);
    ASSERT_TRUE(reverseColumn().has_value());
    EXPECT_EQ(table(QStringLiteral("Customers")).fieldName(*reverseColumn()), QStringLiteral("Orders"));
    // Saved at once: the project file holds the field.
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(repository->openProject(*store->activeProjectID()).sheets().first().columnType(linkColumn),
        SheetColumnType::linkedRecord);
}

TEST_F(LinkPickersTest, ThePickerLinksAndUnlinksBothSidesOfATwoSidedLink)
{
    showOrdersAndCustomers();
    makeCustomerLink();
    ASSERT_TRUE(reverseColumn().has_value());
    const qint64 reverse = *reverseColumn();

    // Double-clicking a link cell opens the picker in place of the editor.
    grid().selectAndShow(CellAddress(3, linkColumn), CellAddress(3, linkColumn), CellAddress(3, linkColumn));
    grid().beginEditingSelectedCell(std::nullopt);
    auto* picker = shownPopover<LinkedRecordPickerView>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("Link Customers"));
    EXPECT_EQ(picker->shownCandidateIDs().size(), 8);

    QTest::keyClicks(picker->searchField(), QStringLiteral("  item 4 "));
    EXPECT_EQ(picker->shownCandidateIDs(), QList<QUuid> { *table(QStringLiteral("Customers")).recordID(5) });
    // Beside a row's rounded rectangle the pointer lights nothing and a click links nothing.
    const QRect firstRow = picker->listView()->visualRect(picker->listView()->model()->index(0, 0));
    const QPoint beside(firstRow.left() + 3, firstRow.center().y());
    QTest::mouseMove(picker->listView()->viewport(), beside);
    EXPECT_FALSE(picker->isRowHovered(0));
    QTest::mouseClick(picker->listView()->viewport(), Qt::LeftButton, {}, beside);
    settle();
    EXPECT_TRUE(links(QStringLiteral("Orders"), 3, linkColumn).isEmpty());
    // The row under the pointer eases its hover in, and out again once the pointer leaves it.
    QTest::mouseMove(picker->listView()->viewport(), firstRow.center());
    EXPECT_TRUE(picker->isRowHovered(0));
    EXPECT_EQ(picker->rowHoverProgress(0), 0);
    EXPECT_TRUE(waitFor([&] { return picker->rowHoverProgress(0) == 1; }, 5000));
    QTest::mouseMove(picker->listView()->viewport(), QPoint(firstRow.center().x(), firstRow.bottom() + 40));
    EXPECT_TRUE(waitFor([&] { return picker->rowHoverProgress(0) == 0; }, 5000));
    clickRow(picker, QStringLiteral("Item 4"));
    picker->searchField()->clear();
    QTest::keyClicks(picker->searchField(), QStringLiteral("Customers row 7"));
    clickRow(picker, QStringLiteral("Item 6"));
    ASSERT_EQ(shownPopover<LinkedRecordPickerView>(), picker); // several records: it stays open
    EXPECT_EQ(picker->chipTitles(), (QStringList { QStringLiteral("Item 4"), QStringLiteral("Item 6") }));

    const SpreadsheetSheet customers = table(QStringLiteral("Customers"));
    const QUuid order = *table(QStringLiteral("Orders")).recordID(3);
    EXPECT_EQ(links(QStringLiteral("Orders"), 3, linkColumn),
        (QList<QUuid> { *customers.recordID(5), *customers.recordID(7) }));
    EXPECT_EQ(links(QStringLiteral("Customers"), 5, reverse), QList<QUuid> { order });
    EXPECT_EQ(links(QStringLiteral("Customers"), 7, reverse), QList<QUuid> { order });
    EXPECT_EQ(store->statusText(), QStringLiteral("Updated linked records"));

    // The chip takes Item 4 out of both sides; the row of Item 6 the last one.
    ASSERT_NE(picker->chip(*customers.recordID(5)), nullptr);
    QTest::mouseClick(picker->chip(*customers.recordID(5)), Qt::LeftButton);
    settle();
    EXPECT_EQ(links(QStringLiteral("Orders"), 3, linkColumn), QList<QUuid> { *customers.recordID(7) });
    EXPECT_TRUE(links(QStringLiteral("Customers"), 5, reverse).isEmpty());
    clickRow(picker, QStringLiteral("Item 6"));
    EXPECT_TRUE(links(QStringLiteral("Orders"), 3, linkColumn).isEmpty());
    EXPECT_TRUE(links(QStringLiteral("Customers"), 7, reverse).isEmpty());
    EXPECT_EQ(store->statusText(), QStringLiteral("Cleared linked records"));

    QTest::keyClicks(picker->searchField(), QStringLiteral("nobody"));
    EXPECT_TRUE(picker->showsNoRecords());
}

TEST_F(LinkPickersTest, ASingleRecordFieldReplacesItsLinkAndClosesThePicker)
{
    showOrdersAndCustomers();
    makeCustomerLink();
    grid().showFieldSetup(linkColumn, SheetColumnType::linkedRecord);
    auto* setup = shownPopover<LinkedRecordFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    QTest::mouseClick(setup->allowsMultipleToggle(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(setup->doneButton(), Qt::LeftButton);
    settle();
    const SpreadsheetSheet customers = table(QStringLiteral("Customers"));
    for (const QString& name : { QStringLiteral("Item 2"), QStringLiteral("Item 3") }) {
        grid().selectAndShow(CellAddress(2, linkColumn), CellAddress(2, linkColumn), CellAddress(2, linkColumn));
        grid().beginEditingSelectedCell(std::nullopt);
        auto* picker = shownPopover<LinkedRecordPickerView>();
        ASSERT_NE(picker, nullptr);
        clickRow(picker, name);
        EXPECT_EQ(shownPopover<LinkedRecordPickerView>(), nullptr);
    }
    EXPECT_EQ(links(QStringLiteral("Orders"), 2, linkColumn), QList<QUuid> { *customers.recordID(4) });
}

TEST_F(LinkPickersTest, EscapeClosesThePickerSoTheNextClickLandsOnTheGridAndLinksNothing)
{
    showOrdersAndCustomers();
    makeCustomerLink();
    grid().selectAndShow(CellAddress(2, linkColumn), CellAddress(2, linkColumn), CellAddress(2, linkColumn));
    grid().setFocus();
    grid().beginEditingSelectedCell(std::nullopt);
    ASSERT_NE(shownPopover<LinkedRecordPickerView>(), nullptr);
    // Delivered as the window system does: to the focused widget, else to the window.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window();
    QTest::keyClick(target, Qt::Key_Escape);
    settle();
    EXPECT_EQ(shownPopover<LinkedRecordPickerView>(), nullptr);
    // A click meant for another row selects it.
    const QRectF cell = grid().cellAnchorRect(5, 1);
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().viewportPoint(cell.center()).toPoint());
    settle();
    EXPECT_EQ(store->selectedCell(), ViewCell(5, 1));
    EXPECT_TRUE(links(QStringLiteral("Orders"), 2, linkColumn).isEmpty());
}

TEST_F(LinkPickersTest, TheRecordFormPicksLinksAndSavesThemByRecord)
{
    showOrdersAndCustomers();
    makeCustomerLink();
    const QUuid linkField = *table(QStringLiteral("Orders")).fieldID(linkColumn);
    // The kanban board's record sheet is the same form on the board's writes.
    const struct Case {
        const char* what;
        qint64 row;
        std::function<RecordFormView*(const QUuid& order, std::function<void()> dismiss)> makeForm;
    } cases[] = {
        { "the record editor", 4,
            [&](const QUuid& order, std::function<void()> dismiss) {
                return new RecordEditorView(*store, RecordEditorMode::edit(order), std::move(dismiss));
            } },
        { "the kanban record sheet", 5,
            [&](const QUuid& order, std::function<void()> dismiss) {
                return new KanbanRecordEditorView(*store, KanbanRecordSheet::edit(order), std::move(dismiss));
            } },
    };
    QList<QUuid> reverse; // Item 3's orders, in the order they were linked
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QUuid order = *table(QStringLiteral("Orders")).recordID(c.row);
        bool dismissed = false;
        std::unique_ptr<RecordFormView> form(c.makeForm(order, [&] { dismissed = true; }));
        form->resize(RecordEditorView::formWidth, RecordEditorView::formHeight);
        form->show();
        RecordFieldEditor* row = form->row(linkField);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->linkBox(), nullptr);
        QTest::mouseClick(row->linkBox(), Qt::LeftButton);
        ASSERT_NE(form->linkPicker(), nullptr);
        auto* picker = form->linkPicker()->findChild<LinkedRecordPickerView*>();
        ASSERT_NE(picker, nullptr);
        clickRow(picker, QStringLiteral("Item 3"));
        EXPECT_EQ(row->linkedText(), QStringLiteral("Item 3"));
        // Nothing reaches the project before Save.
        EXPECT_TRUE(links(QStringLiteral("Orders"), c.row, linkColumn).isEmpty());
        QTest::keyClick(form->linkPicker(), Qt::Key_Escape);
        settle();
        EXPECT_EQ(form->linkPicker(), nullptr);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(dismissed);
        const SpreadsheetSheet customers = table(QStringLiteral("Customers"));
        EXPECT_EQ(links(QStringLiteral("Orders"), c.row, linkColumn), QList<QUuid> { *customers.recordID(4) });
        ASSERT_TRUE(reverseColumn().has_value());
        reverse.append(order);
        EXPECT_EQ(links(QStringLiteral("Customers"), 4, *reverseColumn()), reverse);
    }
}

TEST_F(LinkPickersTest, ALargeTableIsReadAndSearchedOffTheMainThreadAndShowsTheLatestAnswer)
{
    QList<LinkedRecordCandidate> candidates;
    for (int i = 0; i < 3 * LinkedRecordPickerView::backgroundSearchThreshold; ++i)
        candidates.append({ QUuid::createUuid(), QStringLiteral("Client %1").arg(i),
            QStringLiteral("Clients row %1").arg(i + 2), false });
    LinkedRecordPickerView::Source source;
    source.targetTableName = QStringLiteral("Clients");
    source.loadCandidates = [candidates] { return candidates; };
    source.selectedIDs = { candidates.at(12).id };
    LinkedRecordPickerView picker(std::move(source), [] {});
    picker.show();
    // Typed while the table is still being read, and faster than each search ends.
    QTest::keyClicks(picker.searchField(), QStringLiteral("client 1234"));
    ASSERT_TRUE(waitFor([&] { return !picker.isSearching(); }));
    QList<QUuid> expected;
    for (const LinkedRecordCandidate& candidate : candidates) {
        if (candidate.displayName.contains(QStringLiteral("Client 1234")))
            expected.append(candidate.id);
    }
    EXPECT_EQ(picker.shownCandidateIDs(), expected);
    EXPECT_EQ(picker.chipTitles(), QStringList { QStringLiteral("Client 12") });
    picker.searchField()->clear();
    ASSERT_TRUE(waitFor([&] { return !picker.isSearching(); }));
    EXPECT_EQ(picker.shownCandidateIDs().size(), candidates.size());
}

TEST_F(LinkPickersTest, ALookupWithoutAUsableLinkKeepsDoneDisabled)
{
    showOrdersAndCustomers();
    createColumn(QStringLiteral("Looked up"), SheetColumnType::lookup);
    auto* setup = shownPopover<LookupFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->showsNoLinkHint());
    EXPECT_EQ(setup->linkedFieldPicker()->count(), 0);
    EXPECT_FALSE(setup->doneButton()->isEnabled());
    EXPECT_TRUE(setup->doneButton()->toolTip().isEmpty());
    QTest::mouseClick(setup->doneButton(), Qt::LeftButton);
    setup->done();
    settle();
    EXPECT_EQ(shownPopover<LookupFieldSetupView>(), setup);
    EXPECT_FALSE(table(QStringLiteral("Orders")).fieldOptions().value(linkColumn).lookup.has_value());

    // With a link, the lookup follows it to Customers' first field.
    grid().popovers().close();
    makeCustomerLink();
    createColumn(QStringLiteral("City"), SheetColumnType::lookup);
    setup = shownPopover<LookupFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->doneButton()->isEnabled());
    EXPECT_EQ(setup->targetFieldPicker()->currentText(), QStringLiteral("Name"));
    QTest::mouseClick(setup->doneButton(), Qt::LeftButton);
    settle();
    // Each new column went in before the last one: the lookup, then the link.
    const auto lookup = table(QStringLiteral("Orders")).fieldOptions().value(linkColumn).lookup;
    ASSERT_TRUE(lookup.has_value());
    EXPECT_EQ(lookup->linkedFieldID, table(QStringLiteral("Orders")).fieldID(linkColumn + 1));
    EXPECT_EQ(store->statusText(), QStringLiteral("Lookup field configured"));
}

TEST_F(LinkPickersTest, AFailedSaveOfALinkSetupKeepsTheWorkbookAndSaysSo)
{
    showOrdersAndCustomers();
    createColumn(QStringLiteral("Customer"), SheetColumnType::linkedRecord);
    auto* setup = shownPopover<LinkedRecordFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    store->editing().setCellValue(QStringLiteral("unsaved note"), ViewCell(2, notes), UndoRecording::record);
    // The project file refuses every write from now on (as root no permission would).
    const QUuid projectID = *store->activeProjectID();
    const QString file = repository->projectLocation(projectID).dbPath;
    const auto triggers = [&](const QString& sql) {
        SqliteConnection connection = SqliteConnection::open(file);
        QStringList tables;
        connection.query(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"), {},
            [&](const SqliteRow& row) { tables.append(row.text(0)); });
        for (const QString& name : tables) {
            for (const char* event : { "INSERT", "UPDATE", "DELETE" })
                connection.execute(sql.arg(name, QLatin1String(event)));
        }
    };
    triggers(
        QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON \"%1\" BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    QTest::mouseClick(setup->doneButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->statusText(), LocalSaveQueue::saveFailedStatus);
    EXPECT_EQ(store->alertMessage(), std::optional<QString>(LocalSaveQueue::saveFailedAlert));
    EXPECT_TRUE(store->isDirty());
    // Nothing was read back over the open workbook.
    EXPECT_EQ(storedText(2, notes), QStringLiteral("unsaved note"));
    EXPECT_TRUE(table(QStringLiteral("Orders")).fieldOptions().value(linkColumn).linkedRecord.has_value());
    EXPECT_TRUE(reverseColumn().has_value());

    triggers(QStringLiteral("DROP TRIGGER refuse_%1_%2"));
    store->setAlertMessage(std::nullopt);
    storeContext(*store).saveProjectNow(SaveCompletion::awaited);
    const Workbook stored = repository->openProject(projectID);
    EXPECT_EQ(stored.sheets().first().rawValue(2, notes), QStringLiteral("unsaved note"));
    EXPECT_EQ(stored.sheets().first().columnType(linkColumn), SheetColumnType::linkedRecord);
}

TEST_F(LinkPickersTest, TheButtonSetupWritesNameAndLabel)
{
    showOrdersAndCustomers();
    createColumn(QStringLiteral("Notify"), SheetColumnType::button);
    auto* setup = shownPopover<ButtonFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->labelField()->text(), QStringLiteral("Run"));
    EXPECT_EQ(setup->fieldNameField()->text(), QStringLiteral("Notify"));
    setup->labelField()->clear();
    QTest::keyClicks(setup->labelField(), QStringLiteral(" Send "));
    setup->fieldNameField()->clear();
    QTest::keyClicks(setup->fieldNameField(), QStringLiteral("Ping"));
    QTest::mouseClick(setup->doneButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->statusText(), QStringLiteral("Button field configured"));
    const SpreadsheetSheet orders = table(QStringLiteral("Orders"));
    EXPECT_EQ(orders.fieldName(linkColumn), QStringLiteral("Ping"));
    ASSERT_TRUE(orders.fieldOptions().value(linkColumn).button.has_value());
    EXPECT_EQ(orders.fieldOptions().value(linkColumn).button->label, QStringLiteral("Send"));

    // A blank label and a blank name: buttons read "Run", the name stays.
    grid().showFieldSetup(linkColumn, SheetColumnType::button);
    setup = shownPopover<ButtonFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    setup->labelField()->clear();
    QTest::keyClicks(setup->labelField(), QStringLiteral(" "));
    setup->fieldNameField()->clear();
    QTest::mouseClick(setup->doneButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(table(QStringLiteral("Orders")).fieldName(linkColumn), QStringLiteral("Ping"));
    EXPECT_EQ(table(QStringLiteral("Orders")).fieldOptions().value(linkColumn).button->label, QStringLiteral("Run"));
}

TEST_F(LinkPickersTest, TheSetupsTextFieldsKeepTheirPlainBorderWhileTypedIn)
{
    showOrdersAndCustomers();
    makeCustomerLink();
    // A column that is no link yet shows the reverse name too.
    const std::pair<qint64, SheetColumnType> setups[] { { 1, SheetColumnType::linkedRecord },
        { linkColumn, SheetColumnType::lookup }, { linkColumn, SheetColumnType::button } };
    for (const auto& [column, type] : setups) {
        SCOPED_TRACE(rawValue(type).toStdString());
        grid().showFieldSetup(column, type);
        QWidget* popover = grid().popovers().popover();
        ASSERT_TRUE(popover && popover->isVisible());
        int checked = 0;
        for (QLineEdit* field : popover->findChildren<QLineEdit*>()) {
            if (!field->isVisible())
                continue;
            QTest::mouseClick(field, Qt::LeftButton);
            auto* chrome = qobject_cast<SheetFieldChrome*>(field->parentWidget());
            ASSERT_NE(chrome, nullptr);
            EXPECT_TRUE(chrome->isFocused()) << field->placeholderText().toStdString();
            EXPECT_EQ(chrome->currentBorderWidth(), 1.0) << field->placeholderText().toStdString();
            ++checked;
        }
        EXPECT_EQ(checked, type == SheetColumnType::lookup ? 1 : 2);
        grid().popovers().close();
    }
}

TEST_F(LinkPickersTest, ThePickersSearchKeepsItsPlainBorderWhileTypedIn)
{
    showOrdersAndCustomers();
    makeCustomerLink();
    grid().selectAndShow(CellAddress(3, linkColumn), CellAddress(3, linkColumn), CellAddress(3, linkColumn));
    grid().beginEditingSelectedCell(std::nullopt);
    auto* picker = shownPopover<LinkedRecordPickerView>();
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->searchField(), Qt::LeftButton);
    QTest::keyClicks(picker->searchField(), QStringLiteral("item"));
    EXPECT_TRUE(keepsPlainBorderWhileFocused(picker->searchField()));
}

TEST_F(LinkPickersTest, TheHeaderMenuConfiguresAFieldAndATypeChangeOpensItsSetup)
{
    showOrdersAndCustomers();
    makeCustomerLink();
    const auto headerMenu = [&](qint64 column) {
        const QPointF point(grid().cellAnchorRect(2, column).center().x(), grid().layout().columnHeaderHeight / 2);
        GridMenu menu = grid().contextMenu(point);
        settle();
        return menu;
    };
    const GridMenu linkMenu = headerMenu(linkColumn);
    const GridMenuItem* configure = linkMenu.item(QStringLiteral("Configure Linked Record..."));
    ASSERT_NE(configure, nullptr);
    grid().performMenuItem(*configure);
    settle();
    EXPECT_NE(shownPopover<LinkedRecordFieldSetupView>(), nullptr);
    grid().popovers().close();

    const GridMenu stageMenu = headerMenu(stage);
    const GridMenuItem* configureSelect = stageMenu.item(QStringLiteral("Configure Select..."));
    ASSERT_NE(configureSelect, nullptr);
    grid().performMenuItem(*configureSelect);
    settle();
    EXPECT_NE(shownPopover<SelectFieldSetupView>(), nullptr);
    grid().popovers().close();

    const GridMenu notesMenu = headerMenu(notes);
    const GridMenuItem* types = notesMenu.item(QStringLiteral("Field Type"));
    ASSERT_NE(types, nullptr);
    const auto button = std::find_if(types->submenu.cbegin(), types->submenu.cend(),
        [](const GridMenuItem& item) { return item.title == QStringLiteral("Button"); });
    ASSERT_NE(button, types->submenu.cend());
    grid().performMenuItem(*button);
    settle();
    EXPECT_EQ(table(QStringLiteral("Orders")).columnType(notes), SheetColumnType::button);
    auto* setup = shownPopover<ButtonFieldSetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(setup->setup().column, notes);
}

TEST_F(LinkPickersTest, ThePickersAndSetupsShowInLightAndDarkAtBothWindowSizes)
{
    // With ZAVOVOZ_SCREENSHOT_DIR set, the grabs are saved there to be looked at.
    showOrdersAndCustomers();
    makeCustomerLink();
    const SpreadsheetSheet customers = table(QStringLiteral("Customers"));
    store->links().picker().setLinkedRecords(
        { *customers.recordID(2), *customers.recordID(5) }, TableCell(TableRow(2), linkColumn));
    settle();
    const QList<std::pair<QString, std::function<void()>>> popovers {
        { QStringLiteral("new-column"),
            [&] { grid().presentColumnCreation(linkColumn, grid().cellAnchorRect(1, 2)); } },
        { QStringLiteral("link-setup"), [&] { grid().showFieldSetup(linkColumn, SheetColumnType::linkedRecord); } },
        { QStringLiteral("lookup-setup"), [&] { grid().showFieldSetup(linkColumn, SheetColumnType::lookup); } },
        { QStringLiteral("button-setup"), [&] { grid().showFieldSetup(linkColumn, SheetColumnType::button); } },
        { QStringLiteral("link-picker"),
            [&] {
                grid().selectAndShow(
                    CellAddress(2, linkColumn), CellAddress(2, linkColumn), CellAddress(2, linkColumn));
                grid().beginEditingSelectedCell(std::nullopt);
            } },
    };
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
            window()->resize(size);
            settle();
            for (const auto& [name, open] : popovers) {
                SCOPED_TRACE(name.toStdString());
                open();
                settle();
                QWidget* popover = grid().popovers().popover();
                ASSERT_TRUE(popover && popover->isVisible());
                EXPECT_TRUE(QRect(QPoint(0, 0), window()->size()).contains(popover->geometry()));
                const QImage image = window()->grab().toImage();
                if (!shots.isEmpty())
                    image.save(QDir(shots).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                                        .arg(name, Appearance::rawValue(mode))
                                                        .arg(size.width())
                                                        .arg(size.height())));
                grid().popovers().close();
                settle();
            }
        }
    }
    // The record form's link row and its picker (the sheet has one size).
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        RecordEditorView form(*store, RecordEditorMode::edit(*table(QStringLiteral("Orders")).recordID(2)), [] {});
        form.resize(RecordEditorView::formWidth, RecordEditorView::formHeight);
        form.show();
        settle();
        RecordFieldEditor* row = form.row(*table(QStringLiteral("Orders")).fieldID(linkColumn));
        ASSERT_TRUE(row && row->linkBox());
        EXPECT_EQ(row->linkedText(), QStringLiteral("Item 1, Item 4"));
        QTest::mouseClick(row->linkBox(), Qt::LeftButton);
        settle();
        ASSERT_NE(form.linkPicker(), nullptr);
        if (!shots.isEmpty())
            form.grab().save(
                QDir(shots).filePath(QStringLiteral("record-form-%1.png").arg(Appearance::rawValue(mode))));
        // The kanban board's sheet shows the same link row.
        KanbanRecordEditorView sheet(
            *store, KanbanRecordSheet::edit(*table(QStringLiteral("Orders")).recordID(2)), [] {});
        sheet.resize(RecordEditorView::formWidth, RecordEditorView::formHeight);
        sheet.show();
        settle();
        ASSERT_NE(sheet.row(*table(QStringLiteral("Orders")).fieldID(linkColumn)), nullptr);
        if (!shots.isEmpty())
            sheet.grab().save(
                QDir(shots).filePath(QStringLiteral("kanban-record-sheet-%1.png").arg(Appearance::rawValue(mode))));
    }
    Appearance::instance().setMode(AppearanceMode::light);
}

TEST_F(LinkPickersTest, WithoutAHeaderRowTheSetupsOfferTheFieldsOwnNameAndNotRecordOnes)
{
    showOrdersAndCustomers();
    // Row 1 of a table without a header row is a record: its value is no field's name.
    SpreadsheetSheet orders = table(QStringLiteral("Orders"));
    orders.setUsesHeaderRow(false);
    orders.mutableCells().insert(CellAddress(1, 2), Cell::fromRawValue(QStringLiteral("Alice")));
    orders.setFieldName(2, QStringLiteral("Buyer"));
    orders.mutableCells().insert(CellAddress(1, 3), Cell::fromRawValue(QStringLiteral("Paid")));
    orders.setFieldName(3, QString());
    Workbook workbook = store->workbook();
    workbook.setActiveSheet(orders);
    storeContext(*store).setWorkbook(workbook);
    ASSERT_EQ(store->workbook().activeSheet().rawValue(1, 2), QStringLiteral("Alice"));
    EXPECT_EQ(LinkedRecordFieldSetupView::initialSetup(*store, 2).fieldName, QStringLiteral("Buyer"));
    EXPECT_EQ(LookupFieldSetupView::initialSetup(*store, 2).fieldName, QStringLiteral("Buyer"));
    EXPECT_EQ(store->views().defaultButtonFieldSetup(2, ButtonFieldAction::sendSMS).fieldName, QStringLiteral("Buyer"));
    // An unnamed field offers its numbered name rather than a record's value.
    EXPECT_EQ(LinkedRecordFieldSetupView::initialSetup(*store, 3).fieldName, QStringLiteral("Field 3"));
    EXPECT_NE(LookupFieldSetupView::initialSetup(*store, 3).fieldName, QStringLiteral("Paid"));
}

} // namespace zavovoz::testing
