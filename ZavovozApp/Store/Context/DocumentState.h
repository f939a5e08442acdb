#pragma once
// What a store's collaborators read and write of the open document: the workbook, the
// revisions, their one-shot flag, the navigation step and which project or file is open.
// Implemented by SpreadsheetStore; collaborators hold a reference for the store's lifetime.
// Main thread only.

#include "Model/Workbook.h"

#include <QObject>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace zavovoz {

class DocumentState {
public:
    virtual ~DocumentState() = default;

    // The object tasks and undo actions bind to; they end with it.
    virtual QObject* storeObject() = 0;
    // A value: an operation replaces the workbook, so nothing may point into the one it held.
    virtual Workbook workbook() const = 0;
    // Every write notifies and runs the store's mutation bookkeeping, even an equal workbook.
    virtual void setWorkbook(const Workbook& workbook) = 0;
    virtual void setSuppressWorkbookMutationSideEffects(bool suppress) = 0;
    virtual void incrementNavigationRevision() = 0;
    virtual qint64 workbookRevision() const = 0;
    // The keys of the grid's and the boards' caches: rows or cells changed, a view's
    // configuration changed, another table shown.
    virtual qint64 dataRevision() const = 0;
    virtual qint64 viewConfigRevision() const = 0;
    virtual qint64 navigationRevision() const = 0;
    virtual const std::optional<QUuid>& activeProjectID() const = 0;
    virtual const std::optional<QUrl>& fileURL() const = 0;
    virtual bool hasActiveDocument() const = 0;
    // A library project shown from its shell whose whole workbook has not arrived yet: nothing
    // may save it.
    virtual bool isFullWorkbookLoading() const = 0;
};

} // namespace zavovoz
