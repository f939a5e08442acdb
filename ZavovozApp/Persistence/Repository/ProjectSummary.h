#pragma once
// One project of the start screen's listing. A value; copy freely, any thread.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct ProjectSummary {
    QUuid id;
    QString name;
    QDateTime updatedAt;
    std::optional<QDateTime> lastOpenedAt;

    bool operator==(const ProjectSummary&) const = default;
};

inline size_t qHash(const ProjectSummary& summary, size_t seed = 0)
{
    return qHashMulti(seed, summary.id, summary.name, summary.updatedAt,
        summary.lastOpenedAt ? summary.lastOpenedAt->toMSecsSinceEpoch() : -1);
}

} // namespace zavovoz
