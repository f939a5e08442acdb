#pragma once
// The background creator of library projects. It keeps the library file of the store's
// repository and, for each creation, opens a repository of its own on it, so a creation never
// holds the main thread's connections. Created by the store, owned by it; createProject() is
// called on the main thread, the creation runs on the writer's one thread.

#include "Model/Workbook.h"

#include <QFuture>
#include <QString>
#include <QThreadPool>
#include <QUuid>

namespace zavovoz {

class ProjectCreationWriter {
public:
    explicit ProjectCreationWriter(QString storePath);
    // Waits for a creation in progress.
    ~ProjectCreationWriter();
    ProjectCreationWriter(const ProjectCreationWriter&) = delete;
    ProjectCreationWriter& operator=(const ProjectCreationWriter&) = delete;

    const QString& storePath() const { return m_storePath; }

    // The new project's identifier, or the repository's failure.
    QFuture<QUuid> createProject(const Workbook& workbook);

private:
    QString m_storePath;
    QThreadPool m_executor;
};

} // namespace zavovoz
