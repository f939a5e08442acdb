#pragma once
// One row of the start screen: what it shows and what opening it means. Equal and hashed
// over all fields; identified by `id`. A value; any thread.

#include "Store/Models/CloudProjectSaveStatus.h"

#include <QHashFunctions>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct StartScreenItem {
    enum class Access { owner, editor, viewer, local, cachedCloud };

    // A cloud project (by its cloud id), a library project (by its project id) or a file.
    struct Source {
        enum class Kind { zavovozCloud, project, file };
        Kind kind = Kind::project;
        QUuid id; // zavovozCloud and project
        QUrl url; // file

        static Source zavovozCloud(const QUuid& id) { return { Kind::zavovozCloud, id, {} }; }
        static Source project(const QUuid& id) { return { Kind::project, id, {} }; }
        static Source file(const QUrl& url) { return { Kind::file, {}, url }; }
        friend bool operator==(const Source&, const Source&) = default;
    };

    QString id;
    QString title;
    QString subtitle;
    std::optional<QString> badge;
    Access access = Access::local;
    Source source;
    std::optional<CloudProjectSaveStatus> saveStatus;

    friend bool operator==(const StartScreenItem&, const StartScreenItem&) = default;
};

inline size_t qHash(const StartScreenItem::Source& source, size_t seed = 0)
{
    return qHashMulti(seed, static_cast<int>(source.kind), source.id, source.url);
}

inline size_t qHash(const StartScreenItem& item, size_t seed = 0)
{
    size_t hash = qHashMulti(seed, item.id, item.title, item.subtitle, item.badge.value_or(QString()),
        item.badge.has_value(), static_cast<int>(item.access), item.source, item.saveStatus.has_value());
    return item.saveStatus ? qHash(*item.saveStatus, hash) : hash;
}

} // namespace zavovoz
