// Files attached to file cells of a cloud project opened from the fake service: each file's
// grant asked of the service, its bytes sent to a fake storage server on 127.0.0.1, the
// attachment shown in the cell and kept in the service's project; the field's limit and types,
// failed uploads, a table switched mid-upload, a local project, and removing a file.

#include "CloudSyncFixture.h"

#include "Store/Editing/CellEditing.h"
#include "Store/Editing/StoreAttachments.h"
#include "Store/Selection/StoreSelection.h"
#include "Store/Views/StoreGridData.h"
#include "TestSupport/FakeHttpServer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace zavovoz::testing {
namespace {

constexpr qint64 filesColumn = 2;

class CloudAttachmentsTest : public CloudSyncFixture {
protected:
    // "Docs" (Name, Files) with one record, and an empty "Other" table.
    static Workbook docsWorkbook(const std::optional<FileFieldOptions>& options)
    {
        SpreadsheetSheet docs = typedTable(QStringLiteral("Docs"),
            { { QStringLiteral("Name"), SheetColumnType::text }, { QStringLiteral("Files"), SheetColumnType::file } });
        docs.mutableCells().insert({ 2, 1 }, Cell::fromRawValue(QStringLiteral("Spec")));
        if (options) {
            QMap<qint64, FieldOptions> fieldOptions;
            fieldOptions[filesColumn].file = *options;
            docs.setFieldOptions(fieldOptions);
        }
        docs.normalizeViews();
        SpreadsheetSheet other
            = typedTable(QStringLiteral("Other"), { { QStringLiteral("Name"), SheetColumnType::text } });
        other.normalizeViews();
        Workbook workbook;
        workbook.setSheets({ docs, other });
        return Workbook::fromJson(workbook.toJson());
    }
    QUuid openDocs(const std::optional<FileFieldOptions>& options = std::nullopt)
    {
        const QUuid id = service.addProject(QStringLiteral("Docs"), docsWorkbook(options));
        openInStore(*store, id);
        return id;
    }
    // Every grant names the storage server's "/blob/<n>"; the storage answers with `status`.
    void grantUploads(const QUuid& id, int status = 200, int delayMilliseconds = 0)
    {
        for (int n = 1; n <= 4; ++n) {
            const QString path = QStringLiteral("/blob/%1").arg(n);
            storage.answer("PUT", path,
                { status, { { "Content-Type", "application/json" } },
                    QJsonDocument(
                        QJsonObject { { "url", "https://files.example" + path }, { "pathname", "stored" + path } })
                        .toJson(),
                    delayMilliseconds });
        }
        QList<FakeHttpServer::Answer> grants;
        for (int n = 1; n <= 4; ++n)
            grants.append(FakeCloudServer::json(200,
                FakeCloudServer::envelope(
                    QJsonObject { { "uploadUrl", storage.baseURL().toString() + QStringLiteral("/blob/%1").arg(n) },
                        { "method", "PUT" }, { "headers", QJsonObject { { "x-upload-kind", "attachment" } } },
                        { "pathname", "grant" } })));
        service.answerInTurn(
            "POST", FakeCloudProjectService::projectPath(id) + QStringLiteral("/files/upload-token"), grants);
    }
    // A file of the temporary folder with these bytes.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // The header of a PNG image of that many pixels.
    static QByteArray pngOf(quint32 width, quint32 height)
    {
        QByteArray bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        for (quint32 value : { width, height })
            for (int shift : { 24, 16, 8, 0 })
                bytes.append(char((value >> shift) & 0xFF));
        bytes.append(QByteArray(13, '\x01'));
        return bytes;
    }
    // Attaches and waits for the batch's notes.
    std::optional<QString> attach(const QStringList& paths, qint64 column = filesColumn)
    {
        bool finished = false;
        std::optional<QString> notes;
        store->fileAttachments().attachFiles(
            paths, TableCell(TableRow(2), column), [&](std::optional<QString> message) {
                notes = std::move(message);
                finished = true;
            });
        EXPECT_TRUE(waitUntil([&] { return finished; }, 10'000));
        return notes;
    }
    QList<FileAttachment> shown() const { return store->gridData().attachments(ViewCell(2, filesColumn)); }
    QString lastUndoName() const
    {
        return store->undoStack().isEmpty() ? QString() : store->undoStack().last().actionName;
    }

    FakeHttpServer storage;
};

TEST_F(CloudAttachmentsTest, FilesGoToTheGrantedStorageAndShowInTheCellAndTheSavedProject)
{
    const QUuid id = openDocs();
    grantUploads(id);
    const QByteArray png = pngOf(640, 480);
    const QString shot = file(QStringLiteral("shot.png"), png);
    const QString notes = file(QStringLiteral("notes"), QByteArray("\x01\x02\x03", 3));

    EXPECT_EQ(attach({ shot, notes }), std::nullopt);
    const QList<FileAttachment> attached = shown();
    ASSERT_EQ(attached.size(), 2);
    EXPECT_EQ(cell(*store, 2, filesColumn), "shot.png, notes");
    EXPECT_EQ(attached[0].url, "https://files.example/blob/1");
    EXPECT_EQ(attached[0].pathname, "stored/blob/1");
    EXPECT_EQ(attached[0].contentType, "image/png");
    EXPECT_EQ(attached[0].size, png.size());
    EXPECT_EQ(attached[0].width, 640);
    EXPECT_EQ(attached[0].height, 480);
    EXPECT_EQ(attached[1].contentType, "application/octet-stream");
    EXPECT_FALSE(attached[1].width);
    EXPECT_EQ(lastUndoName(), "Attach Files");
    EXPECT_EQ(store->statusText(), "Updated files");

    // The grant was asked with the file's name, type and size; the bytes went to storage as granted.
    const auto grants = service.requestsTo(FakeCloudProjectService::projectPath(id) + "/files/upload-token");
    ASSERT_EQ(grants.size(), 2);
    EXPECT_EQ(FakeCloudServer::jsonBody(grants[0]).toObject(),
        (QJsonObject { { "filename", "shot.png" }, { "contentType", "image/png" }, { "size", qint64(png.size()) } }));
    ASSERT_EQ(storage.requests().size(), 2);
    EXPECT_EQ(storage.requests()[0].body, png);
    EXPECT_EQ(storage.requests()[0].header("x-upload-kind"), "attachment");
    EXPECT_FALSE(storage.requests()[0].header("authorization"));

    saveNow(*store);
    const SpreadsheetSheet saved = storedProject(id).sheets().at(0);
    EXPECT_EQ(saved.cells().value({ 2, filesColumn }).attachments(), attached);

    store->fileAttachments().removeAttachment(attached[0].id, TableCell(TableRow(2), filesColumn));
    EXPECT_EQ(shown(), QList<FileAttachment> { attached[1] });
    EXPECT_EQ(lastUndoName(), "Remove File");
    store->fileAttachments().removeAttachment(attached[1].id, TableCell(TableRow(2), filesColumn));
    EXPECT_FALSE(store->workbook().activeSheet().cells().contains({ 2, filesColumn }));
    EXPECT_EQ(store->statusText(), "Removed files");
    saveNow(*store);
    EXPECT_FALSE(storedProject(id).sheets().at(0).cells().contains({ 2, filesColumn }));
}

TEST_F(CloudAttachmentsTest, TheLimitTypesAndFailedUploadsEachSayWhyAndKeepWhatWorked)
{
    const QString a = file(QStringLiteral("a.png"), pngOf(2, 2));
    const QString b = file(QStringLiteral("b.png"), pngOf(3, 3));
    const QString c = file(QStringLiteral("c.png"), pngOf(4, 4));
    const QString pdf = file(QStringLiteral("report.pdf"), QByteArray("%PDF-1.4\n"));
    const struct {
        const char* name;
        FileFieldOptions options;
        int storageStatus;
        qsizetype existing;
        QStringList files;
        qsizetype attachedAfter;
        QString notes;
    } cases[] = {
        { "two allowed, one there", FileFieldOptions(2, std::nullopt), 200, 1, { a, b, c }, 2,
            "This field allows at most 2 files." },
        { "one allowed, one there", FileFieldOptions(1, std::nullopt), 200, 1, { a }, 1,
            "This field allows at most 1 file." },
        { "images only", FileFieldOptions(std::nullopt, QStringList { "public.image" }), 200, 0, { pdf, a }, 1,
            "report.pdf: this field doesn't accept that file type." },
        { "types nobody knows accept all", FileFieldOptions(std::nullopt, QStringList { "com.example.nothing" }), 200,
            0, { pdf }, 1, {} },
        { "storage refuses", FileFieldOptions(), 403, 0, { a, b }, 0,
            "a.png: The file could not be uploaded. Please try again.\n"
            "b.png: The file could not be uploaded. Please try again." },
        { "a missing file", FileFieldOptions(), 200, 0, { folder.filePath("gone.png"), a }, 1, "gone.png: " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid id = openDocs(c.options);
        grantUploads(id, c.storageStatus);
        if (c.existing > 0) {
            grantUploads(id);
            ASSERT_EQ(attach({ a }), std::nullopt);
            grantUploads(id, c.storageStatus);
        }
        const std::optional<QString> notes = attach(c.files);
        if (c.notes.isEmpty())
            EXPECT_EQ(notes, std::nullopt);
        else if (c.notes.endsWith(": "))
            EXPECT_TRUE(notes && notes->startsWith(c.notes)) << notes.value_or("none").toStdString();
        else
            EXPECT_EQ(notes, c.notes);
        EXPECT_EQ(shown().size(), c.attachedAfter);
        // What the cell shows is what the service gets.
        saveNow(*store);
        EXPECT_EQ(storedProject(id)
                      .sheets()
                      .at(0)
                      .cells()
                      .value({ 2, filesColumn })
                      .attachments()
                      .value_or(QList<FileAttachment> {}),
            shown());
    }
}

TEST_F(CloudAttachmentsTest, ATableSwitchedMidUploadAttachesNothingAndALocalProjectNeedsTheCloud)
{
    const QUuid id = openDocs();
    grantUploads(id, 200, 400);
    const QString a = file(QStringLiteral("a.png"), pngOf(2, 2));
    bool finished = false;
    std::optional<QString> notes;
    store->fileAttachments().attachFiles(
        { a }, TableCell(TableRow(2), filesColumn), [&](std::optional<QString> message) {
            notes = std::move(message);
            finished = true;
        });
    store->selection().selectSheet(1);
    store->editing().setCellValue(QStringLiteral("typed meanwhile"), ViewCell(2, 1));
    ASSERT_TRUE(waitUntil([&] { return finished; }, 10'000));
    EXPECT_EQ(notes, "The row moved while uploading, so 1 file couldn't be attached. Try again.");
    // The edit made meanwhile is kept and sent; the file is nowhere.
    saveNow(*store);
    const Workbook saved = storedProject(id);
    EXPECT_EQ(saved.sheets().at(1).cells().value({ 2, 1 }).rawValue, "typed meanwhile");
    for (const Workbook& workbook : { store->workbook(), saved })
        EXPECT_TRUE(workbook.sheets()
                        .at(0)
                        .cells()
                        .value({ 2, filesColumn })
                        .attachments()
                        .value_or(QList<FileAttachment> {})
                        .isEmpty());

    const QUuid local = repository->createProject(docsWorkbook(std::nullopt));
    openLoaded(local);
    EXPECT_EQ(attach({ a }), "File attachments require a Cloud project. Move this project to Cloud to attach files.");
    EXPECT_EQ(attach({}), "File attachments require a Cloud project. Move this project to Cloud to attach files.");
    EXPECT_EQ(attach({ a }, 1), "This field is not a file field.");
}

} // namespace
} // namespace zavovoz::testing
