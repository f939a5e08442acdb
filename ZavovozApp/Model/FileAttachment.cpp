/*
 * Converts an attachment to and from JSON and hashes it over the same fields that equality
 * compares. The keys written by toJson() are the ones fromJson() reads, so a field added to the
 * struct has to be added to both, and to the constructor that fromJson() fills.
 */
#include "Model/FileAttachment.h"

#include "Model/WorkbookJsonFields.h"

#include <QHashFunctions>

namespace zavovoz {

FileAttachment::FileAttachment(const QUuid& id, QString filename, QString url, QString pathname, qint64 size,
    QString contentType, const QDateTime& uploadedAt, std::optional<qint64> width, std::optional<qint64> height)
    : id(id)
    , filename(std::move(filename))
    , url(std::move(url))
    , pathname(std::move(pathname))
    , size(size)
    , contentType(std::move(contentType))
    , uploadedAt(uploadedAt)
    , width(width)
    , height(height)
{
}

// Lower-casing first lets "Image/PNG" count; the slash keeps out a type such as "imagery/x".
bool FileAttachment::isImage() const { return contentType.toLower().startsWith(QLatin1String("image/")); }

QJsonObject FileAttachment::toJson() const
{
    QJsonObject object {
        { QStringLiteral("id"), WorkbookJsonFields::fromUuid(id) },
        { QStringLiteral("filename"), filename },
        { QStringLiteral("url"), url },
        { QStringLiteral("pathname"), pathname },
        { QStringLiteral("size"), size },
        { QStringLiteral("contentType"), contentType },
        { QStringLiteral("uploadedAt"), WorkbookJsonFields::fromDate(uploadedAt) },
    };
    if (width)
        object.insert(QStringLiteral("width"), *width);
    if (height)
        object.insert(QStringLiteral("height"), *height);
    return object;
}

FileAttachment FileAttachment::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("FileAttachment"));
    // Reads a required string and passes the key along as the name of the value. The calls below
    // are constructor arguments, whose evaluation order C++ leaves open, so with several bad keys
    // it is not fixed which error comes out.
    const auto text = [&object](const char* key) { return F::toString(F::required(object, key), QLatin1String(key)); };
    return FileAttachment(F::toUuid(F::required(object, "id"), QStringLiteral("id")), text("filename"), text("url"),
        text("pathname"), F::toInteger(F::required(object, "size"), QStringLiteral("size")), text("contentType"),
        F::toDate(F::required(object, "uploadedAt"), QStringLiteral("uploadedAt")), F::optionalInteger(object, "width"),
        F::optionalInteger(object, "height"));
}

size_t qHash(const FileAttachment& attachment, size_t seed) noexcept
{
    // The date goes in as epoch milliseconds because QDateTime equality compares instants: equal
    // attachments must hash alike even when their dates use different zones. A missing width or
    // height hashes as -1; a real -1 would merely collide, since equality still tells them apart.
    return qHashMulti(seed, attachment.id, attachment.filename, attachment.url, attachment.pathname, attachment.size,
        attachment.contentType, attachment.uploadedAt.toMSecsSinceEpoch(), attachment.width.value_or(-1),
        attachment.height.value_or(-1));
}

} // namespace zavovoz
