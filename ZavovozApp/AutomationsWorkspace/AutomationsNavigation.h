#pragma once
// What the automations workspace needs of its window's navigation: the automation the sidebar
// highlights, moving the selection (which the store then holds), and switching to the
// automations workspace. The window's coordinator implements it; the views change the
// selection only through it, so the store and the highlight agree. Also the one way every
// entry creates an automation and opens it. Main thread.

#include "Store/AutomationManagement/StoreAutomationEditing.h"

#include <QObject>
#include <QUuid>
#include <optional>

namespace zavovoz {

class SpreadsheetStore;

class AutomationsNavigation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::optional<QUuid> highlightedAutomationID() const = 0;
    // Through the store: an id that names no automation changes neither selection.
    virtual void selectAutomation(const std::optional<QUuid>& automationID) = 0;
    // The automations workspace in front with this automation highlighted and selected.
    virtual void openAutomation(const QUuid& automationID) = 0;

    // Creates a blank automation (or one from the starter) and opens it; nothing when the
    // store refuses (its reason is in the status line).
    static void createAndOpenAutomation(SpreadsheetStore& store, AutomationsNavigation& navigation);
    static void createAndOpenAutomation(
        SpreadsheetStore& store, AutomationsNavigation& navigation, AutomationStarterTemplate starter);

signals:
    void highlightedAutomationChanged();
};

} // namespace zavovoz
