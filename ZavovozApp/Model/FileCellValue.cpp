/*
 * Holds the attachments of one cell and converts the list to display text and JSON, leaving each
 * element's JSON form to FileAttachment. List order is kept in both directions, and it matters to
 * equality.
 */
#include "Model/FileCellValue.h"

#include "Model/WorkbookJsonFields.h"

#include <QJsonArray>
#include <QStringList>

namespace zavovoz {

FileCellValue::FileCellValue(QList<FileAttachment> attachments)
    : attachments(std::move(attachments))
{
}

// Names are joined as they stand, so a name that contains ", " can't be split back out.
QString FileCellValue::displayText() const
{
    QStringList names;
    names.reserve(attachments.size());
    for (const FileAttachment& attachment : attachments)
        names.append(attachment.filename);
    return names.join(QStringLiteral(", "));
}

QJsonObject FileCellValue::toJson() const
{
    QJsonArray array;
    for (const FileAttachment& attachment : attachments)
        array.append(attachment.toJson());
    return QJsonObject { { QStringLiteral("attachments"), array } };
}

FileCellValue FileCellValue::fromJson(const QJsonValue& json)
{
    using F = WorkbookJsonFields;
    const QJsonObject object = F::toObject(json, QStringLiteral("FileCellValue"));
    const QJsonArray array = F::toArray(F::required(object, "attachments"), QStringLiteral("attachments"));
    QList<FileAttachment> attachments;
    attachments.reserve(array.size());
    // One malformed attachment throws and the whole value fails; no partial list is returned.
    for (const QJsonValue& value : array)
        attachments.append(FileAttachment::fromJson(value));
    return FileCellValue(std::move(attachments));
}

} // namespace zavovoz
