#pragma once
// The choice between importing a CSV or Excel file from this computer and a shared Google
// Sheet. Picking a row dismisses the sheet, then runs its action; "Cancel" only dismisses.
// 520 wide. Owned by its Qt parent until dismissed; main thread.

#include "StartScreen/StartSheet.h"

#include <functional>

namespace zavovoz {

class SheetNavigationRow;

class ImportOptionsSheet : public StartSheet {
    Q_OBJECT
public:
    ImportOptionsSheet(
        std::function<void()> localFileAction, std::function<void()> googleSheetAction, QWidget* parent = nullptr);

    SheetNavigationRow* localFileRow() const { return m_localFile; }
    SheetNavigationRow* googleSheetRow() const { return m_googleSheet; }

private:
    SheetNavigationRow* m_localFile;
    SheetNavigationRow* m_googleSheet;
};

} // namespace zavovoz
