#pragma once
// A new project's folder is filled before the library lists it, so a creation that ends with
// its process (killed, power lost) would leave a folder that nothing names and nothing ever
// removes. Each creation therefore first takes a mark beside its folder,
// "Projects/.<ID>.creating", locked (flock) for as long as the creation runs; the kernel lets
// the lock go with the process. At start the marks whose lock is free are settled: a project
// the library names keeps its folder, any other project folder goes, and the mark goes.
// Only folders that carry such a mark are ever removed here.
// Any thread; a mark lives on the stack of the creation it guards.

#include <QString>
#include <QUuid>

namespace zavovoz {

class ProjectRepository;

class ProjectCreationMark {
public:
    // Creates and locks the mark of `projectID`; throws DatabaseError when it cannot, before
    // anything of the project exists.
    ProjectCreationMark(const QString& projectsDirectory, const QUuid& projectID);
    // Lets the lock go; the mark stays unless finish() ran, so a later start settles it.
    ~ProjectCreationMark();
    ProjectCreationMark(const ProjectCreationMark&) = delete;
    ProjectCreationMark& operator=(const ProjectCreationMark&) = delete;

    // The creation is over: listed, or its folder removed again.
    void finish();

    static QString markPath(const QString& projectsDirectory, const QUuid& projectID);

private:
    QString m_path;
    int m_descriptor = -1;
};

class ProjectCreationMarks {
public:
    ProjectCreationMarks() = delete;

    // Settles every mark in the repository's projects folder whose creation has ended; marks
    // of creations still running (in any process) are left alone. Returns the number of
    // project folders removed. Failures are logged; throws only when the library cannot be read.
    static int settleUnfinishedCreations(const ProjectRepository& repository);
};

} // namespace zavovoz
