#pragma once
// The window-wide sub-models a collaborator reads: the grid session and the project library.
// Implemented by SpreadsheetStore, which owns the models; main thread only.

namespace zavovoz {

class GridSessionModel;
class ProjectLibraryModel;

class StoreModels {
public:
    virtual ~StoreModels() = default;

    virtual GridSessionModel& gridSession() = 0;
    virtual ProjectLibraryModel& projectLibrary() = 0;
};

} // namespace zavovoz
