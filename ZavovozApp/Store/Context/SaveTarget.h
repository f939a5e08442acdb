#pragma once
// Where the open project is saved: the repository, the background writer and the save
// operations of the local save queue. Implemented by SpreadsheetStore; main thread only.

#include "Store/Context/SaveCompletion.h"

#include <functional>
#include <optional>

namespace zavovoz {

class ProjectAutosaveWriter;
class ProjectRepository;
struct LocalProjectSaveRequest;
struct ProjectAutosaveSnapshot;
struct ProjectDirtySet;

class SaveTarget {
public:
    virtual ~SaveTarget() = default;

    virtual ProjectRepository& projectRepository() = 0;
    // Absent when the library file could not be opened for writing; saves then run at once.
    virtual ProjectAutosaveWriter* projectAutosaveWriter() const = 0;
    virtual void scheduleAutosave() = 0;
    // The pending automatic save, if any, does not run.
    virtual void cancelAutosave() = 0;
    virtual void requestLocalSave(const LocalProjectSaveRequest& request) = 0;
    virtual std::optional<ProjectAutosaveSnapshot> captureAutosaveSnapshot() const = 0;
    virtual void saveProjectNow(SaveCompletion completion) = 0;
    // Saves the open project; `done` runs on the main thread afterwards, whatever the outcome.
    virtual void saveProject(std::function<void()> done) = 0;
    // Every cell of the open project now equals what its database holds: overlays of
    // just-edited cells go and the row window shows what the file holds, read again unless
    // `written`, what the save wrote (a full save when that is not known), tells it already.
    virtual void noteProjectPersisted(const ProjectDirtySet& written) = 0;
    // The library's project list read again from the repository.
    virtual void loadLibraryList() = 0;
};

} // namespace zavovoz
