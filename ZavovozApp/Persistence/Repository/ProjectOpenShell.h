#pragma once
// What a window needs to show a project's tables before their records are read: the name,
// the active table, one summary per table and the automations. A value on implicitly shared
// lists; any thread.

#include "Model/Automation/Automation.h"
#include "Persistence/Repository/ProjectTableSummary.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace zavovoz {

struct ProjectOpenShell {
    QUuid id;
    QString name;
    std::optional<QUuid> activeTableID; // as stored, even when it names no table
    QList<ProjectTableSummary> tables;
    QList<Automation> automations; // in their settled order

    friend bool operator==(const ProjectOpenShell&, const ProjectOpenShell&) = default;
};

} // namespace zavovoz
