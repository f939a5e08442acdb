#pragma once
// The thirteen things the start screen asks its host to do, in the order the host hands them
// over. Each is called on the main thread; an empty closure does nothing. A value; copy freely.

#include "Model/SeededProjectTemplate.h"
#include "Store/Core/StartScreenItem.h"

#include <QString>
#include <QUrl>
#include <exception>
#include <functional>

namespace zavovoz {

struct EmptyStateActions {
    // Ends an asynchronous action: the failure, or none on success. Called once, on the main thread.
    using Completion = std::function<void(std::exception_ptr failure)>;

    std::function<void()> newAction;
    std::function<void()> salesCRMAction;
    std::function<void()> projectManagementAction;
    std::function<void(SeededProjectTemplate)> seededTemplateAction;
    std::function<void()> openAction;
    // Given the trimmed link; must call `done` once the import is over (its failure carries the
    // sentence the sheet shows).
    std::function<void(const QString& link, Completion done)> googleSheetsImportAction;
    std::function<void(const StartScreenItem&)> openSavedAction;
    std::function<void(const StartScreenItem&)> deleteSavedAction;
    std::function<void(const StartScreenItem&)> retrySavedAction;
    std::function<void()> cloudSetupAction;
    std::function<void()> settingsAction;
    std::function<void()> startWithZadAction;
    // A dropped spreadsheet file (csv, tsv, xlsx or xlsm); returns at once.
    std::function<void(const QUrl&)> dropImportAction;
};

} // namespace zavovoz
