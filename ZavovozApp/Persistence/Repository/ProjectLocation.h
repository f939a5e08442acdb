#pragma once
// One live library row: where a project's database lies. A value; copy freely, any thread.

#include <QDateTime>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct ProjectLocation {
    QUuid id;
    QString name;
    QString dbPath;
    QDateTime updatedAt;

    bool operator==(const ProjectLocation&) const = default;
};

} // namespace zavovoz
