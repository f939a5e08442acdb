#pragma once
// The window-wide sub-models a collaborator reads: the grid session, the project library and
// the AI and URL-check runs.
// Implemented by SpreadsheetStore, which owns the models; main thread only.

namespace zavovoz {

class AIRunModel;
class CheckURLRunModel;
class GridSessionModel;
class ProjectLibraryModel;

class StoreModels {
public:
    virtual ~StoreModels() = default;

    virtual GridSessionModel& gridSession() = 0;
    virtual ProjectLibraryModel& projectLibrary() = 0;
    virtual AIRunModel& aiRun() = 0;
    virtual CheckURLRunModel& checkURLRun() = 0;
};

} // namespace zavovoz
