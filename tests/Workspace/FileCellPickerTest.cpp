// The file picker over the shown grid of a library project whose Notes field holds files:
// Return on a file cell opens it with the cell's attachments; adding or dropping files in a
// project that is not in the cloud shows the store's cloud message in red and changes nothing;
// drops without files are refused; an image's tile shows the picture read from its address,
// or the photo icon when it cannot be read. Grabs in light and dark at the default and
// smallest window size go to ZAVOVOZ_SCREENSHOT_DIR when it is set.
#include "PickerFixture.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/GridSessionModel.h"
#include "Store/Views/StoreGridData.h"
#include "TestSupport/FakeHttpServer.h"
#include "TestSupport/QueuedWork.h"
#include "Workspace/Pickers/AttachmentThumbnail.h"
#include "Workspace/Pickers/FileCellPickerView.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>

#include <algorithm>

namespace zavovoz::testing {
namespace {

class FileCellPickerTest : public PickerFixture {
protected:
    void TearDown() override
    {
        Appearance::instance().setMode(AppearanceMode::light);
        PickerFixture::TearDown();
    }
    static FileAttachment attachment(
        const QString& filename, const QString& url, const QString& contentType, qint64 size = 2048)
    {
        return FileAttachment(QUuid::createUuid(), filename, url, filename, size, contentType,
            QDateTime::fromMSecsSinceEpoch(1'750'000'000'000, Qt::UTC));
    }
    // `files` in the Notes cell of the first shown record, none in the second's.
    void showFiles(
        const QList<FileAttachment>& files = {
            attachment(QStringLiteral("diagram.png"), QStringLiteral("not a url"), QStringLiteral("IMAGE/PNG")),
            attachment(QStringLiteral("quarterly-financial-report-final-version-2.pdf"),
                QStringLiteral("https://files.example/b.pdf"), QStringLiteral("application/pdf"), 1'500'000),
        })
    {
        SpreadsheetSheet items = makeTable(QStringLiteral("Items"), 4);
        items.mutableColumnTypes()[notes] = SheetColumnType::file;
        QStringList names;
        for (const FileAttachment& file : files)
            names.append(file.filename);
        items.mutableCells().insert(CellAddress(2, notes),
            Cell(names.join(QStringLiteral(", ")), std::nullopt, std::nullopt, std::nullopt, std::nullopt, files));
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

constexpr QRgb red = 0xFFFF0000;
constexpr QRgb blue = 0xFF0000FF;

// 4 by 2 pixels: red in the middle two columns, blue in the outer ones.
QByteArray widePicture()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(blue);
    for (int y = 0; y < 2; ++y) {
        image.setPixel(1, y, red);
        image.setPixel(2, y, red);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(FileCellPickerTest, AnImageTileShowsThePictureAtItsAddressFillingTheTileAndThePhotoIconWhenItCannotBeRead)
{
    FakeHttpServer server;
    const QByteArray picture = widePicture();
    server.answer("GET", QStringLiteral("/a.png"), { 200, { { "Content-Type", "image/png" } }, picture });
    server.answer("GET", QStringLiteral("/slow.png"), { 200, {}, picture, 10'000 });
    const QString local = folder.filePath(QStringLiteral("c.png"));
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(picture);
    file.close();
    const QString base = server.baseURL().toString();

    {
        // Until its answer comes the tile shows the small spinner; it goes with the tile.
        AttachmentThumbnail waiting(
            attachment(QStringLiteral("slow.png"), base + QStringLiteral("/slow.png"), QStringLiteral("image/png")));
        EXPECT_EQ(waiting.phase(), AttachmentThumbnail::Phase::loading);
        auto* spinner = waiting.findChild<QWidget*>();
        ASSERT_NE(spinner, nullptr);
        EXPECT_TRUE(spinner->isVisibleTo(&waiting));
        EXPECT_EQ(spinner->size(), QSize(18, 18));
    }

    struct Tile {
        FileAttachment file;
        bool picture;
    };
    const QList<Tile> tiles {
        { attachment(QStringLiteral("a.png"), base + QStringLiteral("/a.png"), QStringLiteral("image/png")), true },
        // Not found.
        { attachment(QStringLiteral("b.png"), base + QStringLiteral("/b.png"), QStringLiteral("image/png")), false },
        { attachment(QStringLiteral("c.png"), QUrl::fromLocalFile(local).toString(), QStringLiteral("Image/PNG")),
            true },
        // Not an image by its type, so never read.
        { attachment(
              QStringLiteral("a.bin"), base + QStringLiteral("/a.png"), QStringLiteral("application/octet-stream")),
            false },
    };
    QList<FileAttachment> files;
    for (const Tile& tile : tiles)
        files.append(tile.file);
    showFiles(files);

    const QString shots = qEnvironmentVariable("ZAVOVOZ_SCREENSHOT_DIR");
    int openings = 0;
    for (const AppearanceMode mode : { AppearanceMode::light, AppearanceMode::dark }) {
        Appearance::instance().setMode(mode);
        for (const QSize size : { QSize(1180, 760), QSize(1080, 720) }) {
            grid().popovers().close();
            window()->resize(size);
            settle();
            FileCellPickerView* picker = openPicker(1);
            ASSERT_NE(picker, nullptr);
            ++openings;
            QList<AttachmentThumbnail*> thumbnails;
            for (const Tile& tile : tiles) {
                thumbnails.append(picker->findChild<AttachmentThumbnail*>(
                    QStringLiteral("file-cell-picker-thumbnail-") + tile.file.id.toString(QUuid::WithoutBraces)));
                ASSERT_NE(thumbnails.back(), nullptr);
            }
            ASSERT_TRUE(waitFor([&] {
                return std::ranges::none_of(thumbnails, [](AttachmentThumbnail* thumbnail) {
                    return thumbnail->phase() == AttachmentThumbnail::Phase::loading;
                });
            }));
            const QColor surface = DesignTokens::appBackground.resolved();
            const QColor muted = DesignTokens::textTertiary.resolved();
            for (qsizetype i = 0; i < tiles.size(); ++i) {
                SCOPED_TRACE(tiles[i].file.filename.toStdString());
                const QImage shown = thumbnails[i]->grab().toImage();
                ASSERT_EQ(shown.size() / shown.devicePixelRatio(), QSize(36, 36));
                if (tiles[i].picture) {
                    EXPECT_EQ(thumbnails[i]->phase(), AttachmentThumbnail::Phase::loaded);
                    EXPECT_EQ(shown.pixel(18, 18), red);
                    // Filled with the aspect kept: the blue ends fall outside the tile.
                    const QColor nearEdge = shown.pixelColor(6, 18);
                    EXPECT_GT(nearEdge.red(), nearEdge.blue());
                } else {
                    EXPECT_EQ(thumbnails[i]->phase(), AttachmentThumbnail::Phase::icon);
                    EXPECT_EQ(shown.pixel(4, 4), surface.rgb());
                    bool glyph = false;
                    for (int y = 10; y < 26 && !glyph; ++y) {
                        for (int x = 10; x < 26 && !glyph; ++x)
                            glyph = shown.pixel(x, y) == muted.rgb();
                    }
                    EXPECT_TRUE(glyph);
                }
            }
            if (!shots.isEmpty())
                window()->grab().save(QDir(shots).filePath(
                    QStringLiteral("file-picker-images-%1-%2.png").arg(Appearance::rawValue(mode)).arg(size.width())));
        }
    }
    // Each opening read each image tile's address once; the tile that is no image read nothing.
    QStringList paths;
    for (const FakeHttpServer::Request& request : server.requests())
        paths.append(request.path);
    paths.removeAll(QStringLiteral("/slow.png"));
    paths.sort();
    QStringList expected;
    for (int i = 0; i < openings; ++i)
        expected << QStringLiteral("/a.png") << QStringLiteral("/b.png");
    expected.sort();
    EXPECT_EQ(paths, expected);
}

} // namespace
} // namespace zavovoz::testing
