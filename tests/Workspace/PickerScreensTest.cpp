// The pickers and the select set-up over the shown grid, in light and dark at the default and
// the smallest project window size. With ZAVOVOZ_SCREENSHOT_DIR set, the grabs are saved there
// to be looked at; the test itself checks that each popover lies whole inside the window.
#include "PickerFixture.h"

#include "DesignSystem/Appearance.h"
#include "Grid/SpreadsheetGridView.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Views/StoreViews.h"
#include "TestSupport/PlainFieldBorder.h"
#include "TestSupport/QueuedWork.h"
#include "TestSupport/StoreContextAccess.h"
#include "Workspace/Pickers/DateCellPickerView.h"
#include "Workspace/Pickers/SelectFieldSetupView.h"
#include "Workspace/Pickers/SelectOptionColorMenu.h"
#include "Workspace/Pickers/SelectOptionPickerView.h"
#include "Workspace/Pickers/SelectOptionRows.h"

#include <QDir>
#include <QLineEdit>

namespace zavovoz::testing {
namespace {

class PickerScreensTest : public PickerFixture {
protected:
    void TearDown() override
    {
        Appearance::instance().setMode(AppearanceMode::light);
        PickerFixture::TearDown();
    }
    // Every appearance and window size; `open` shows the popover afresh for each grab.
    void grabAll(const QString& name, const std::function<QWidget*()>& open)
    {
        const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
        for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
            Appearance::instance().setMode(mode);
            for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
                grid().popovers().close();
                window()->resize(size);
                settle();
                QWidget* shown = open();
                ASSERT_NE(shown, nullptr) << name.toStdString();
                ASSERT_TRUE(runQueuedWork());
                QWidget* popover = grid().popovers().popover();
                ASSERT_NE(popover, nullptr);
                EXPECT_TRUE(QRect(QPoint(0, 0), window()->size()).contains(popover->geometry()))
                    << name.toStdString() << " " << size.width();
                const QImage image = window()->grab().toImage();
                if (!shots.isEmpty()) {
                    image.save(QDir(shots).filePath(QStringLiteral("%1-%2-%3x%4.png")
                                                        .arg(name, Appearance::rawValue(mode))
                                                        .arg(size.width())
                                                        .arg(size.height())));
                }
            }
        }
    }
    SelectOptionPickerView* openSelect(qint64 displayRow)
    {
        storeContext(*store).setSelectedCell(ViewCell(displayRow + 1, stage));
        storeContext(*store).setSelectedRange(
            CellRange(CellAddress(displayRow + 1, stage), CellAddress(displayRow + 1, stage)));
        grid().beginEditingSelectedCell(std::nullopt);
        return waitForPopover<SelectOptionPickerView>();
    }
};

TEST_F(PickerScreensTest, TheSelectPickersAndSetUpsTextFieldsKeepTheirPlainBorderWhileTypedIn)
{
    showItems();
    const auto setup = [&]() -> SelectFieldSetupView* {
        grid().showFieldSetup(stage, store->workbook().activeSheet().columnType(stage));
        return waitForPopover<SelectFieldSetupView>();
    };
    const auto editedOption = [&]() -> QLineEdit* {
        SelectOptionPickerView* picker = openSelect(2);
        if (!picker)
            return nullptr;
        picker->beginEditingOptions();
        const QList<QLineEdit*> fields = picker->list()->findChildren<QLineEdit*>();
        return fields.isEmpty() ? nullptr : fields.first();
    };
    const std::pair<const char*, std::function<QLineEdit*()>> fields[] {
        { "picker search",
            [&]() -> QLineEdit* {
                SelectOptionPickerView* picker = openSelect(2);
                return picker ? picker->searchField() : nullptr;
            } },
        { "picker option", editedOption },
        { "setup name",
            [&]() -> QLineEdit* {
                SelectFieldSetupView* view = setup();
                return view ? view->nameField() : nullptr;
            } },
        { "setup option",
            [&]() -> QLineEdit* {
                SelectFieldSetupView* view = setup();
                return view ? view->optionField(1) : nullptr;
            } },
    };
    for (const auto& [name, open] : fields) {
        SCOPED_TRACE(name);
        grid().popovers().close();
        settle();
        QLineEdit* field = open();
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(runQueuedWork());
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClicks(field, QStringLiteral("Bl"));
        EXPECT_TRUE(keepsPlainBorderWhileFocused(field));
    }
}

TEST_F(PickerScreensTest, PickersAndTheSelectSetUpOverTheGrid)
{
    showItems(30);
    grabAll(QStringLiteral("select-picker"), [&] { return openSelect(2); });
    grabAll(QStringLiteral("select-picker-create"), [&]() -> QWidget* {
        SelectOptionPickerView* picker = openSelect(2);
        if (picker)
            QTest::keyClicks(picker->searchField(), QStringLiteral("Blocked"));
        return picker;
    });
    grabAll(QStringLiteral("select-picker-editing"), [&]() -> QWidget* {
        SelectOptionPickerView* picker = openSelect(2);
        if (picker)
            picker->beginEditingOptions();
        return picker;
    });
    grabAll(QStringLiteral("date-picker"), [&]() -> QWidget* {
        storeContext(*store).setSelectedCell(ViewCell(4, due));
        storeContext(*store).setSelectedRange(CellRange(CellAddress(4, due), CellAddress(4, due)));
        grid().beginEditingSelectedCell(std::nullopt);
        return waitForPopover<DateCellPickerView>();
    });
    grabAll(QStringLiteral("select-setup"), [&]() -> QWidget* {
        grid().showFieldSetup(stage, store->workbook().activeSheet().columnType(stage));
        return waitForPopover<SelectFieldSetupView>();
    });

    store->views().changeColumnType(SheetColumnType::multiSelect, stage);
    store->editing().setCellValue(QStringLiteral("Done, To do, In progress"), ViewCell(3, stage));
    settle();
    grabAll(QStringLiteral("select-picker-multiple"), [&] { return openSelect(2); });

    // The palette is a window of its own.
    SelectOptionPickerView* picker = openSelect(2);
    ASSERT_NE(picker, nullptr);
    picker->beginEditingOptions();
    auto* menu = picker->list()->findChild<SelectOptionColorMenu*>();
    ASSERT_NE(menu, nullptr);
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        menu->openPalette();
        ASSERT_NE(menu->palette(), nullptr);
        ASSERT_TRUE(runQueuedWork());
        QWidget* palette = menu->palette()->window();
        EXPECT_EQ(palette->width(), SelectOptionColorPalettePopover::popoverWidth);
        if (!shots.isEmpty())
            palette->grab().save(
                QDir(shots).filePath(QStringLiteral("select-palette-%1.png").arg(Appearance::rawValue(mode))));
        menu->closePalette();
    }
}

} // namespace
} // namespace zavovoz::testing
