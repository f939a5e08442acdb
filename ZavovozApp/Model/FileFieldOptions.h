#pragma once
// Options of a file field: the most files one cell may hold and the content types allowed.
// The store's attach operation enforces them. A value; copy freely, any thread.

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <optional>

namespace zavovoz {

struct FileFieldOptions {
    std::optional<qint64> maxAttachments;
    std::optional<QStringList> allowedContentTypes;

    FileFieldOptions() = default;
    FileFieldOptions(std::optional<qint64> maxAttachments, std::optional<QStringList> allowedContentTypes);

    friend bool operator==(const FileFieldOptions&, const FileFieldOptions&) = default;

    // Both keys only when set.
    QJsonObject toJson() const;
    // Both keys optional; a present malformed value throws ModelDecodingError.
    static FileFieldOptions fromJson(const QJsonValue& json);
};

} // namespace zavovoz
