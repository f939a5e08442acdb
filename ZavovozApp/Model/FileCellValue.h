#pragma once
// The typed value of a file cell: its attachments in attachment order.
// A value on an implicitly shared list; copy freely, any thread.

#include "Model/FileAttachment.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace zavovoz {

struct FileCellValue {
    QList<FileAttachment> attachments;

    FileCellValue() = default;
    explicit FileCellValue(QList<FileAttachment> attachments);

    // The file names in order joined with ", "; empty without attachments.
    QString displayText() const;

    friend bool operator==(const FileCellValue&, const FileCellValue&) = default;

    // {"attachments": [...]}
    QJsonObject toJson() const;
    // Strict: "attachments" required. Throws ModelDecodingError.
    static FileCellValue fromJson(const QJsonValue& json);
};

} // namespace zavovoz
