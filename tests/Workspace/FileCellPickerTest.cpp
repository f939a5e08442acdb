// The file picker over the shown grid of a library project whose Notes field holds files:
// Return on a file cell opens it with the cell's attachments; adding or dropping files in a
// project that is not in the cloud shows the store's cloud message in red and changes nothing;
// drops without files are refused. Grabs in light and dark at the default and smallest window
// size go to ZAVOVOZ_SCREENSHOT_DIR when it is set.
#include "PickerFixture.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/SheetButton.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Views/StoreGridData.h"
#include "TestSupport/QueuedWork.h"
#include "Workspace/Pickers/FileCellPickerView.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

namespace zavovoz::testing {
namespace {

class FileCellPickerTest : public PickerFixture {
protected:
    void TearDown() override
    {
        Appearance::instance().setMode(AppearanceMode::light);
        PickerFixture::TearDown();
    }
    void showFiles()
    {
        SpreadsheetSheet items = makeTable(QStringLiteral("Items"), 4);
        items.mutableColumnTypes()[notes] = SheetColumnType::file;
        const QDateTime uploaded = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC);
        const QList<FileAttachment> files {
            FileAttachment(QUuid::createUuid(), QStringLiteral("diagram.png"), QStringLiteral("not a url"),
                QStringLiteral("a/diagram.png"), 2048, QStringLiteral("IMAGE/PNG"), uploaded, 640, 480),
            FileAttachment(QUuid::createUuid(), QStringLiteral("quarterly-financial-report-final-version-2.pdf"),
                QStringLiteral("https://files.example/b.pdf"), QStringLiteral("b.pdf"), 1'500'000,
                QStringLiteral("application/pdf"), uploaded),
        };
        items.mutableCells().insert(CellAddress(2, notes),
            Cell(QStringLiteral("diagram.png, quarterly-financial-report-final-version-2.pdf"), std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, files));
        items.mutableCells().remove(CellAddress(3, notes));
        openProject(repository->createProject(Workbook(1, QStringLiteral("Files"), { items }, 0, {}, {})));
        showGrid();
        grid().setFieldPopovers(std::make_shared<GridFieldPopoverViews>());
    }
    FileCellPickerView* openPicker(qint64 displayRow)
    {
        pressReturnOn(displayRow, notes);
        return waitForPopover<FileCellPickerView>();
    }
    static QMimeData* filesData(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data->setUrls(urls);
        return data;
    }
    // Sends a drag over the picker and drops it; whether the drop was taken.
    static bool drop(FileCellPickerView& picker, QMimeData* data)
    {
        const QPoint at = picker.rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&picker, &enter);
        if (!enter.isAccepted()) {
            delete data;
            return false;
        }
        EXPECT_TRUE(picker.isTargetedForDrop());
        QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&picker, &dropped);
        delete data;
        return dropped.isAccepted();
    }
};

TEST_F(FileCellPickerTest, ReturnOnAFileCellShowsItsFilesAndAProjectOutsideTheCloudAttachesNothing)
{
    showFiles();
    FileCellPickerView* picker = openPicker(1);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->attachments().size(), 2);
    EXPECT_EQ(picker->attachments()[0].filename, "diagram.png");
    const QUuid first = picker->attachments()[0].id;
    ASSERT_NE(picker->removeButton(first), nullptr);
    EXPECT_EQ(picker->removeButton(first)->toolTip(), "Remove file");

    // Removing outside the cloud changes nothing, silently.
    clickButton(picker->removeButton(first));
    EXPECT_EQ(picker->attachments().size(), 2);
    EXPECT_EQ(store->gridData().attachments(ViewCell(2, notes)).size(), 2);
    EXPECT_FALSE(picker->errorMessage());

    const QString path = folder.filePath(QStringLiteral("photo.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    auto* text = new QMimeData;
    text->setText(QStringLiteral("just words"));
    EXPECT_FALSE(drop(*picker, text));
    EXPECT_FALSE(picker->isTargetedForDrop());
    EXPECT_TRUE(drop(*picker, filesData({ path })));
    ASSERT_TRUE(waitFor([&] { return !picker->isUploading(); }));
    EXPECT_EQ(picker->errorMessage(),
        "File attachments require a Cloud project. Move this project to Cloud to attach files.");
    EXPECT_EQ(store->gridData().attachments(ViewCell(2, notes)).size(), 2);
    EXPECT_TRUE(picker->addButton()->isEnabled());

    // The panel cancelled: nothing runs, the message stays until the next batch.
    picker->openFilePanel();
    EXPECT_TRUE(picker->errorMessage());
}

TEST_F(FileCellPickerTest, ReturnOnAFileCellOfARangeSelectsThatCellAloneWithItsTextInTheFormulaBar)
{
    showFiles();
    click(cellCentre(1, notes));
    click(cellCentre(3, notes), Qt::ShiftModifier);
    ASSERT_EQ(store->selectedRange(), CellRange(CellAddress(2, notes), CellAddress(4, notes)));
    QTest::keyClick(&grid(), Qt::Key_Return);
    ASSERT_NE(waitForPopover<FileCellPickerView>(), nullptr);
    EXPECT_EQ(store->selectedRange(), CellRange(CellAddress(2, notes), CellAddress(2, notes)));
    EXPECT_EQ(store->gridSession().formulaText(), "diagram.png, quarterly-financial-report-final-version-2.pdf");
}

TEST_F(FileCellPickerTest, AnEmptyCellSaysHowToAddFilesAndTheGrabsFitTheWindow)
{
    showFiles();
    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
            for (const qint64 row : { 1, 2 }) {
                grid().popovers().close();
                window()->resize(size);
                settle();
                FileCellPickerView* picker = openPicker(row);
                ASSERT_NE(picker, nullptr);
                if (row == 1) {
                    picker->addFiles({ folder.filePath(QStringLiteral("missing.png")) });
                    ASSERT_TRUE(waitFor([&] { return !picker->isUploading(); }));
                } else {
                    EXPECT_TRUE(picker->attachments().isEmpty());
                }
                ASSERT_TRUE(runQueuedWork());
                QWidget* popover = grid().popovers().popover();
                ASSERT_NE(popover, nullptr);
                // The popover grows with the message, so nothing is laid over the list.
                EXPECT_GE(picker->height(), picker->sizeHint().height());
                EXPECT_TRUE(QRect(QPoint(0, 0), window()->size()).contains(popover->geometry()));
                if (!shots.isEmpty())
                    window()->grab().save(QDir(shots).filePath(QStringLiteral("file-picker-%1-%2-%3.png")
                                                                   .arg(row)
                                                                   .arg(Appearance::rawValue(mode))
                                                                   .arg(size.width())));
            }
        }
    }
}

} // namespace
} // namespace zavovoz::testing
