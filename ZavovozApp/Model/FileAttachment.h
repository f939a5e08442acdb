#pragma once
// One file attached to a cell: identity, shown name, its address and path in the cloud file
// store, size in bytes, media type, attach time and, for images, the pixel size when known.
// A value; copy freely, any thread.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct FileAttachment {
    QUuid id;
    QString filename;
    QString url;
    QString pathname;
    qint64 size = 0;
    QString contentType;
    QDateTime uploadedAt;
    std::optional<qint64> width;
    std::optional<qint64> height;

    FileAttachment() = default;
    FileAttachment(const QUuid& id, QString filename, QString url, QString pathname, qint64 size, QString contentType,
        const QDateTime& uploadedAt, std::optional<qint64> width = std::nullopt,
        std::optional<qint64> height = std::nullopt);

    // The content type, lower-cased, begins with "image/".
    bool isImage() const;

    friend bool operator==(const FileAttachment&, const FileAttachment&) = default;

    // Seven keys always, "width" and "height" only when set; "uploadedAt" as seconds since
    // 2001-01-01T00:00:00Z.
    QJsonObject toJson() const;
    // Strict: the seven keys required. Throws ModelDecodingError.
    static FileAttachment fromJson(const QJsonValue& json);
};

size_t qHash(const FileAttachment& attachment, size_t seed = 0) noexcept;

} // namespace zavovoz
