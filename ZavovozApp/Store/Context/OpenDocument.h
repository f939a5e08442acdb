#pragma once
// Which document the store shows, as the areas that open, start or replace one set it: the
// file it came from, whether one is open, its library id and its loaded page of rows.
// Implemented by SpreadsheetStore; main thread only.

#include "Persistence/Window/TableDataWindow.h"

#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

namespace zavovoz {

class Workbook;

class OpenDocument {
public:
    virtual ~OpenDocument() = default;

    virtual void setFileURL(const std::optional<QUrl>& value) = 0;
    virtual void setHasActiveDocument(bool value) = 0;
    virtual void setActiveProjectID(const std::optional<QUuid>& value) = 0;
    virtual void setActiveTableDataWindow(const std::optional<TableDataWindow>& value) = 0;
    // `done` gets true once the open document is closed (or none was open), false when it
    // stays (its close refused).
    virtual void closeActiveDocument(std::function<void(bool closed)> done) = 0;
    // Shows `workbook`, which has no library entry and no file, as the open document: nothing
    // unsaved, no undo history, the first table's rows shown. The caller sets the cloud project.
    virtual void activateCloudDocument(const Workbook& workbook) = 0;
};

} // namespace zavovoz
