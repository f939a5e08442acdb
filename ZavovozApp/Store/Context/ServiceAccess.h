#pragma once
// The subsystems built apart from the store that its areas call: the identity service, the
// file panels, the clipboard, the local model installer, the automation runtime and the AI and
// URL-check runs. Implemented by SpreadsheetStore, which holds them; main thread only.

namespace zavovoz {

class AutomationServices;
class CellRunServices;
class Clipboard;
class CloudSignIn;
class FilePanels;
class LocalModelServices;

class ServiceAccess {
public:
    virtual ~ServiceAccess() = default;

    virtual CloudSignIn& cloudSignIn() = 0;
    virtual FilePanels& filePanels() = 0;
    virtual Clipboard& clipboard() = 0;
    virtual LocalModelServices& modelInstaller() = 0;
    virtual AutomationServices& automationServices() = 0;
    virtual CellRunServices& cellRunServices() = 0;
};

} // namespace zavovoz
