/*
 * Takes local files into a file cell of the active table and removes single attachments from it.
 * attachFiles checks the cell, the project and the right to edit, then gathers what the run needs
 * into one shared Batch. uploadNext and the watcher's finished handler then call each other, a
 * file at a time, until the paths, the limit or a cancellation ends the run, and finish writes the
 * uploaded list in one edit. Batch is touched on the main thread only; the pool task gets copies
 * of the client, path and project ID. The cell is kept as IDs, since its address may change during
 * the uploads.
 */
#include "Store/Editing/StoreAttachments.h"

#include "Cloud/CloudJson.h"
#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudClientError.h"
#include "Store/Cloud/CloudBridge.h"
#include "Store/Context/StoreAreas.h"
#include "Store/Context/StoreContext.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Services/CloudRequests.h"
#include "Support/PoolTask.h"
#include "Support/ZavovozError.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QMimeDatabase>
#include <QSize>
#include <QThreadPool>

namespace zavovoz {

namespace {

// Appends an s unless the count is exactly 1, so 0 gives "0 files" and 1 gives "1 file"; only
// nouns with a regular plural fit.
QString plural(qint64 count, const QString& noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// The MIME type (or family, "image/*") a type identifier names; none for one nobody knows.
std::optional<QString> mimeOfTypeIdentifier(const QString& identifier)
{
    static const QHash<QString, QString> known {
        { QStringLiteral("public.item"), QStringLiteral("*") },
        { QStringLiteral("public.data"), QStringLiteral("*") },
        { QStringLiteral("public.content"), QStringLiteral("*") },
        { QStringLiteral("public.image"), QStringLiteral("image/*") },
        { QStringLiteral("public.png"), QStringLiteral("image/png") },
        { QStringLiteral("public.jpeg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("com.compuserve.gif"), QStringLiteral("image/gif") },
        { QStringLiteral("public.heic"), QStringLiteral("image/heic") },
        { QStringLiteral("org.webmproject.webp"), QStringLiteral("image/webp") },
        { QStringLiteral("public.svg-image"), QStringLiteral("image/svg+xml") },
        { QStringLiteral("public.audio"), QStringLiteral("audio/*") },
        { QStringLiteral("public.movie"), QStringLiteral("video/*") },
        { QStringLiteral("public.video"), QStringLiteral("video/*") },
        { QStringLiteral("public.text"), QStringLiteral("text/*") },
        { QStringLiteral("public.plain-text"), QStringLiteral("text/plain") },
        { QStringLiteral("public.comma-separated-values-text"), QStringLiteral("text/csv") },
        { QStringLiteral("public.json"), QStringLiteral("application/json") },
        { QStringLiteral("com.adobe.pdf"), QStringLiteral("application/pdf") },
        { QStringLiteral("public.zip-archive"), QStringLiteral("application/zip") },
    };
    // The table's keys are all lower case, so only the lookup is lowered; the trimmed text keeps
    // its case for the MIME branch below.
    const QString trimmed = identifier.trimmed();
    if (const auto found = known.constFind(trimmed.toLower()); found != known.cend())
        return *found;
    // Anything not in the table must look like a MIME name with text on both sides of the slash:
    // "/png" and "image/" are dropped here.
    const qsizetype slash = trimmed.indexOf(QLatin1Char('/'));
    if (slash <= 0 || slash == trimmed.size() - 1)
        return std::nullopt;
    // A family is taken as written, without asking the database, which knows single types only.
    if (trimmed.endsWith(QStringLiteral("/*")))
        return trimmed.toLower();
    // The database turns an alias into the type's main name, so the result can be compared with
    // the name of a file's type.
    const QMimeType type = QMimeDatabase().mimeTypeForName(trimmed);
    return type.isValid() ? std::optional<QString>(type.name()) : std::nullopt;
}

// Reads width bytes, at most 4, with the most significant first: 0x01 0x40 gives 1 * 256 + 64 =
// 320. The caller makes sure that they lie inside the array.
quint32 bigEndian(const QByteArray& bytes, qsizetype at, int width)
{
    quint32 value = 0;
    // The cast to quint8 matters where char is signed: a byte of 0x80 or more would otherwise be
    // sign-extended and fill the upper bits with ones.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The pixel size of a PNG, GIF or JPEG image from its header; none for anything else. Read
// here rather than through an image decoder, which the store does without.
std::optional<QSize> imagePixelSize(const QByteArray& bytes)
{
    // The first chunk's name sits at byte 12, after the 8-byte signature and the 4-byte chunk
    // length; width and height follow it as 4 bytes each, hence the minimum of 24 bytes.
    if (bytes.startsWith("\x89PNG\r\n\x1a\n") && bytes.size() >= 24 && bytes.mid(12, 4) == "IHDR")
        return QSize(int(bigEndian(bytes, 16, 4)), int(bigEndian(bytes, 20, 4)));
    // GIF stores its sizes with the low byte first, so bigEndian does not fit: bytes 0x40 0x01 are
    // 0x40 | 0x01 << 8 = 320.
    if ((bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) && bytes.size() >= 10)
        return QSize(quint8(bytes.at(6)) | quint8(bytes.at(7)) << 8, quint8(bytes.at(8)) | quint8(bytes.at(9)) << 8);
    if (!bytes.startsWith("\xff\xd8"))
        return std::nullopt;
    // JPEG: the first start-of-frame segment holds the size.
    qsizetype at = 2;
    // Each pass expects a segment at this position: 0xFF, marker, two length bytes, then the
    // payload. The furthest byte read below is at + 8, which this bound keeps inside the data.
    while (at + 9 < bytes.size()) {
        if (quint8(bytes.at(at)) != 0xFF)
            return std::nullopt;
        const quint8 marker = quint8(bytes.at(at + 1));
        // A marker may be preceded by extra 0xFF fill bytes, so step one byte and look again.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        const quint32 length = bigEndian(bytes, at + 2, 2);
        // The markers from 0xC0 to 0xCF start a frame except for C4, C8 and CC, whose segments
        // hold other data and must be skipped like the rest.
        const bool startOfFrame
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        // The payload begins with one byte of sample precision, then height at + 5 and width at +
        // 7; height comes first, so the QSize arguments are read in reverse order.
        if (startOfFrame)
            return QSize(int(bigEndian(bytes, at + 7, 2)), int(bigEndian(bytes, at + 5, 2)));
        // The length counts its own two bytes, so a smaller value is malformed and ends the
        // search.
        if (length < 2)
            return std::nullopt;
        // The 2 is for the marker, which the length leaves out: a segment at 2 with length 16 is
        // followed by one at 20.
        at += 2 + length;
    }
    return std::nullopt;
}

// MatchDefault goes by both the file's name and its content, so the file may be opened and read
// here.
QMimeType mimeTypeOfFile(const QString& path)
{
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchDefault);
}

// The allowed text must be a family or a full type name; the catch-all "*" is handled earlier, in
// allowedMimeTypes.
bool conformsTo(const QMimeType& type, const QString& allowed)
{
    if (allowed.endsWith(QStringLiteral("/*"))) {
        const QString family = allowed.left(allowed.size() - 1);
        if (type.name().startsWith(family))
            return true;
        // A type may descend from one of another family, so a file also passes when a type it
        // derives from belongs to the allowed family.
        for (const QString& parent : type.allAncestors()) {
            if (parent.startsWith(family))
                return true;
        }
        return false;
    }
    // inherits holds for the type itself as well as its descendants: a text/csv file passes where
    // text/plain is allowed.
    return type.inherits(allowed);
}

} // namespace

// Held by shared_ptr because it outlives attachFiles: the finished handler of the running upload
// keeps it until the next step.
struct StoreAttachments::Batch {
    QStringList paths;
    // Index of the next path to take; setting it to paths.size() ends the run.
    qsizetype next = 0;
    QUuid tableID;
    QUuid recordID;
    QUuid fieldID;
    QUuid projectID;
    std::optional<FileFieldOptions> options;
    // The cell's attachments when the batch began; used for the limit during uploads, while finish
    // counts afresh.
    qsizetype startingCount = 0;
    QList<FileAttachment> uploaded;
    // Notes in the order they arose, for refused types, failed uploads and the limit; an empty
    // list reaches done as no message.
    QStringList messages;
    std::shared_ptr<const cloud::ZavovozCloudClient> client;
    std::function<void(std::optional<QString>)> done;
};

namespace {

// -1 when the field sets no limit.
qint64 maxAttachments(const StoreAttachments::Batch& batch)
{
    return batch.options && batch.options->maxAttachments ? *batch.options->maxAttachments : -1;
}

} // namespace

StoreAttachments::StoreAttachments(StoreContext& store, StoreAreas& areas)
    : m_store(store)
    , m_areas(areas)
{
}

StoreAttachments::~StoreAttachments() { *m_alive = false; }

QStringList StoreAttachments::allowedMimeTypes(const std::optional<QStringList>& allowed)
{
    QStringList types;
    for (const QString& entry : allowed.value_or(QStringList {})) {
        // An entry that names no type yields nullopt, which is unequal to the star and is skipped.
        const std::optional<QString> type = mimeOfTypeIdentifier(entry);
        // One catch-all entry outweighs all others, because callers read an empty list as no
        // restriction.
        if (type == QStringLiteral("*"))
            return {};
        if (type)
            types.append(*type);
    }
    return types;
}

bool StoreAttachments::fileMatchesAllowedTypes(const QString& path, const std::optional<QStringList>& allowed)
{
    const QStringList types = allowedMimeTypes(allowed);
    if (types.isEmpty())
        return true;
    const QMimeType type = mimeTypeOfFile(path);
    if (!type.isValid())
        return false;
    return std::any_of(
        types.cbegin(), types.cend(), [&](const QString& allowedType) { return conformsTo(type, allowedType); });
}

// Checks for an error both on opening and after readAll, since readAll returns what it got even
// when reading fails partway.
LocalAttachmentFile StoreAttachments::readLocalAttachmentFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZavovozError(file.errorString());
    LocalAttachmentFile local;
    local.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw ZavovozError(file.errorString());
    const QMimeType type = mimeTypeOfFile(path);
    const bool known = type.isValid() && !type.isDefault();
    local.mimeType = known ? type.name() : QStringLiteral("application/octet-stream");
    if (known && conformsTo(type, QStringLiteral("image/*"))) {
        // The size stays unset for image types imagePixelSize can't read, such as SVG, and when
        // either dimension is 0.
        if (const std::optional<QSize> size = imagePixelSize(local.bytes); size && !size->isEmpty()) {
            local.width = size->width();
            local.height = size->height();
        }
    }
    return local;
}

// The size in the grant request is that of the bytes in memory, the same ones that are sent, so a
// file changing on disk in between can't make the two differ. The stored content type wins over
// the local one when the service reports it.
FileAttachment StoreAttachments::uploadAttachment(
    const cloud::ZavovozCloudClient& client, const QString& path, const QUuid& projectID)
{
    const QString filename = QFileInfo(path).fileName();
    const LocalAttachmentFile local = readLocalAttachmentFile(path);
    cloud::ZavovozCloudFileUploadTokenRequest request;
    request.filename = filename;
    request.contentType = local.mimeType;
    request.size = local.bytes.size();
    const cloud::ZavovozCloudFileUploadTokenResponse grant = client.fileUploadToken(projectID, request);
    const cloud::ZavovozCloudBlobUploadResult stored = client.uploadFile(grant, local.bytes);
    return FileAttachment(QUuid::createUuid(), filename, stored.url, stored.pathname, local.bytes.size(),
        stored.contentType.value_or(local.mimeType), QDateTime::currentDateTimeUtc(), local.width, local.height);
}

void StoreAttachments::attachFiles(
    const QStringList& paths, const TableCell& cell, std::function<void(std::optional<QString> message)> done)
{
    // Refers to the done parameter, so it serves only the early exits; once done has moved into
    // the batch it must not be called.
    auto answer = [&done](std::optional<QString> message) {
        if (done)
            done(std::move(message));
    };
    CellEditing& editing = m_areas.editing();
    const QString notFileField = QStringLiteral("This field is not a file field.");
    if (!editing.isFileCell(cell))
        return answer(notFileField);
    const auto& project = m_store.cloudSession().activeZavovozCloudProject();
    if (!project)
        return answer(
            QStringLiteral("File attachments require a Cloud project. Move this project to Cloud to attach files."));
    if (!m_store.ensureCanEdit())
        return answer(QStringLiteral("This project can't be edited right now."));
    if (paths.isEmpty())
        return answer(std::nullopt);
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const std::optional<QUuid> recordID = table.recordID(cell.row.number());
    const std::optional<QUuid> fieldID = table.fieldID(cell.column);
    if (!recordID || !fieldID)
        return answer(notFileField);
    auto batch = std::make_shared<Batch>();
    batch->paths = paths;
    batch->tableID = table.id();
    batch->recordID = *recordID;
    batch->fieldID = *fieldID;
    batch->projectID = project->id;
    batch->options = editing.fileFieldOptions(cell.column);
    batch->startingCount = editing.attachments(cell).size();
    // The batch keeps this client for all its files. A null one is not refused here: the upload
    // task throws notConnected and the file gets a note.
    batch->client = m_store.cloudBridge().cloudClient();
    batch->done = std::move(done);
    // When no file gets as far as an upload, done runs before this call returns.
    uploadNext(batch);
}

// Passes over refused files in the loop, starts the first acceptable one and returns; the handler
// comes back here for the rest. When nothing is left to start, control falls through to finish.
void StoreAttachments::uploadNext(const std::shared_ptr<Batch>& batch)
{
    const qint64 limit = maxAttachments(*batch);
    while (batch->next < batch->paths.size()) {
        // Only successful uploads count, so a failed file leaves its place to the next. With a
        // limit of 5, 3 files present and 4 paths, two uploads give 3 + 2 = 5, and the remaining
        // two paths are covered by a single note.
        if (limit >= 0 && batch->startingCount + batch->uploaded.size() >= limit) {
            batch->messages.append(QStringLiteral("This field allows at most ") + plural(limit, QStringLiteral("file"))
                + QLatin1Char('.'));
            break;
        }
        // The index advances before the file is tried, so a refused or failed file is never taken
        // again.
        const QString path = batch->paths.at(batch->next++);
        if (!fileMatchesAllowedTypes(path, batch->options ? batch->options->allowedContentTypes : std::nullopt)) {
            batch->messages.append(
                QFileInfo(path).fileName() + QStringLiteral(": this field doesn't accept that file type."));
            continue;
        }
        auto client = batch->client;
        const QUuid projectID = batch->projectID;
        auto future = PoolTask::run(*QThreadPool::globalInstance(), [client, path, projectID] {
            if (!client)
                throw cloud::ZavovozCloudClientError::notConnected();
            return uploadAttachment(*client, path, projectID);
        });
        // The store object as parent removes the watcher if the store goes before the upload ends.
        auto* watcher = new QFutureWatcher<FileAttachment>(m_store.storeObject());
        // A weak pointer, so that the handler doesn't keep the flag alive: it expires with this
        // object, and the handler then leaves without touching members.
        std::weak_ptr<bool> alive = m_alive;
        QObject::connect(
            watcher, &QFutureWatcher<FileAttachment>::finished, watcher, [this, alive, watcher, batch, path] {
                // Deferred, because the watcher is still emitting the signal that runs this code.
                watcher->deleteLater();
                if (alive.expired())
                    return;
                try {
                    // result() rethrows what the task threw, which brings read and client errors
                    // to the handlers below.
                    batch->uploaded.append(watcher->future().result());
                } catch (const cloud::CloudTaskCancelled&) {
                    // A cancelled transfer ends the batch; what came before is still attached.
                    batch->next = batch->paths.size();
                } catch (...) {
                    batch->messages.append(QFileInfo(path).fileName() + QStringLiteral(": ")
                        + CloudRequests::failureText(
                            std::current_exception(), QStringLiteral("The file could not be uploaded.")));
                }
                uploadNext(batch);
            });
        // Set after the connection is made, so that the finished signal can't be missed.
        watcher->setFuture(future);
        return;
    }
    finish(batch);
}

// Ends the batch on every path by calling done once, after any write to the cell, so the caller
// sees the new list already in place.
void StoreAttachments::finish(const std::shared_ptr<Batch>& batch)
{
    const auto answer = [&batch] {
        if (batch->done)
            batch->done(batch->messages.isEmpty() ? std::nullopt
                                                  : std::optional<QString>(batch->messages.join(QLatin1Char('\n'))));
    };
    if (batch->uploaded.isEmpty())
        return answer();
    // Rows may have moved, or another table opened, while the files went up.
    const SpreadsheetSheet& table = m_store.workbook().activeSheet();
    const qsizetype recordIndex = table.recordIDs().indexOf(batch->recordID);
    const qsizetype fieldIndex = table.fieldIDs().indexOf(batch->fieldID);
    // May be built from an index of -1; the condition below tests both indexes before it hands the
    // cell on. Columns count from 1, so field index 0 is column 1.
    const TableCell cell(TableRow(table.firstRecordRow() + recordIndex), fieldIndex + 1);
    CellEditing& editing = m_areas.editing();
    if (table.id() != batch->tableID || recordIndex < 0 || fieldIndex < 0 || !editing.isFileCell(cell)) {
        batch->messages.append(QStringLiteral("The row moved while uploading, so ")
            + plural(batch->uploaded.size(), QStringLiteral("file"))
            + QStringLiteral(" couldn't be attached. Try again."));
        return answer();
    }
    // Read again rather than taken from the start of the batch, so attachments added or removed
    // meanwhile are respected.
    QList<FileAttachment> attachments = editing.attachments(cell);
    QList<FileAttachment> added = batch->uploaded;
    const qint64 limit = maxAttachments(*batch);
    // Applies the limit to the present list: with a limit of 5, 4 attached and 2 uploaded, one is
    // added. The floor of 0 is needed because mid takes a length of -1 as everything to the end,
    // which 6 attached files would produce.
    if (limit >= 0 && attachments.size() + added.size() > limit)
        added = added.mid(0, std::max<qsizetype>(0, limit - attachments.size()));
    if (!added.isEmpty()) {
        attachments.append(added);
        editing.setAttachments(attachments, cell, QStringLiteral("Attach Files"));
    }
    answer();
}

// Does nothing, without a message, when the cell, project, edit right or attachment is not there.
void StoreAttachments::removeAttachment(const QUuid& attachmentID, const TableCell& cell)
{
    CellEditing& editing = m_areas.editing();
    if (!editing.isFileCell(cell) || !m_store.cloudSession().activeZavovozCloudProject() || !m_store.ensureCanEdit())
        return;
    // This list is a local copy; the erase below reaches the cell only through setAttachments.
    QList<FileAttachment> attachments = editing.attachments(cell);
    const auto found = std::find_if(attachments.cbegin(), attachments.cend(),
        [&](const FileAttachment& attachment) { return attachment.id == attachmentID; });
    if (found == attachments.cend())
        return;
    attachments.erase(found);
    editing.setAttachments(attachments, cell, QStringLiteral("Remove File"));
}

} // namespace zavovoz
