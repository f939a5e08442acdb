#pragma once
// One row of the start screen: what it shows and what opening it means. A value; any thread.

#include "Store/Cloud/CloudProjectSaveStatus.h"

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
        QUuid id;  // zavovozCloud and project
        QUrl url;  // file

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

} // namespace zavovoz
