#pragma once
// The files of file cells: attaching local files to a cell of the open cloud project (each
// checked against the field's limit and types, uploaded one at a time to the service's file
// storage, and written to the cell found again by its record and field) and removing one.
// Reached through SpreadsheetStore::attachments(). Owned by its store; main thread, except the
// static helpers.

#include "Model/FileAttachment.h"
#include "Store/Context/TableCell.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

namespace cloud {
class ZavovozCloudClient;
}

class StoreAreas;
class StoreContext;

// A local file as an upload needs it.
struct LocalAttachmentFile {
    QByteArray bytes;
    QString mimeType; // "application/octet-stream" when the type is unknown
    std::optional<qint64> width; // pixels, images only
    std::optional<qint64> height;
};

class StoreAttachments {
public:
    StoreAttachments(StoreContext& store, StoreAreas& areas);
    ~StoreAttachments();
    StoreAttachments(const StoreAttachments&) = delete;
    StoreAttachments& operator=(const StoreAttachments&) = delete;

    // Uploads the files at `paths` in order and appends them to the file cell of the active
    // table; `done` hears the notes of the batch, one a line, or none. The store stays usable
    // meanwhile.
    void attachFiles(
        const QStringList& paths, const TableCell& cell, std::function<void(std::optional<QString> message)> done);
    // Takes the attachment out of the cell's list (the stored file stays in the service).
    void removeAttachment(const QUuid& attachmentID, const TableCell& cell);

    // Whether the file's type is one of `allowed` or a kind of one: type identifiers such as
    // "public.image" or MIME types such as "image/png" and "image/*". Entries that name no
    // known type are left out; no entry left accepts every file.
    static bool fileMatchesAllowedTypes(const QString& path, const std::optional<QStringList>& allowed);
    // The MIME types (or families, "image/*") of the entries that name a known type; empty
    // when that accepts every file.
    static QStringList allowedMimeTypes(const std::optional<QStringList>& allowed);
    // The whole file, its MIME type and, for an image, its pixel size. Throws ZavovozError.
    static LocalAttachmentFile readLocalAttachmentFile(const QString& path);
    // Reads the file, asks the service for an upload grant of the project and sends the bytes
    // where the grant says. Blocks; any thread. Throws the read's or the client's errors.
    static FileAttachment uploadAttachment(
        const cloud::ZavovozCloudClient& client, const QString& path, const QUuid& projectID);

    // One attach operation's state, from the call to its notes.
    struct Batch;

private:
    void uploadNext(const std::shared_ptr<Batch>& batch);
    void finish(const std::shared_ptr<Batch>& batch);

    StoreContext& m_store;
    StoreAreas& m_areas;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavovoz
