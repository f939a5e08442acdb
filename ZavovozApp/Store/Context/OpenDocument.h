#pragma once
// Which document the store shows, as the areas that open, start or replace one set it: the
// file it came from, whether one is open, its library id and its loaded page of rows.
// Implemented by SpreadsheetStore; main thread only.

#include "Persistence/Window/TableDataWindow.h"

#include <QUrl>
#include <QUuid>
#include <optional>

namespace zavovoz {

class OpenDocument {
public:
    virtual ~OpenDocument() = default;

    virtual void setFileURL(const std::optional<QUrl>& value) = 0;
    virtual void setHasActiveDocument(bool value) = 0;
    virtual void setActiveProjectID(const std::optional<QUuid>& value) = 0;
    virtual void setActiveTableDataWindow(const std::optional<TableDataWindow>& value) = 0;
};

} // namespace zavovoz
