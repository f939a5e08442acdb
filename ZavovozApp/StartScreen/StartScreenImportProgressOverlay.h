#pragma once
// The dimming layer over the whole start screen while the store imports a file, with the
// progress panel (420 wide, on the page background) in its centre. It takes every click, so
// nothing beneath can be used meanwhile. When given a cancel action, a progress with a share
// also shows a "Cancel" button under its content, enabled while the progress can be
// cancelled. The wait for another program's hold on a project is the panel alone, with its
// Cancel (Escape too): the screen beneath stays usable, so another project may be chosen.
// Owned by its Qt parent, whose size it follows; main thread.

#include "Store/Models/GridSessionValues.h"

#include <QWidget>
#include <functional>

namespace zavovoz {

class ImportProgressContent;
class SheetButton;
class SheetPanelChrome;
class SpreadsheetStore;

class StartScreenImportProgressOverlay : public QWidget {
    Q_OBJECT
public:
    StartScreenImportProgressOverlay(
        const ProjectImportProgress& progress, QWidget* parent, std::function<void()> cancelAction = {});

    void setProgress(const ProjectImportProgress& progress);
    // The Cancel of the progress the store shows: the wait for a held file, else the import.
    static void cancelShownProgress(SpreadsheetStore& store);
    ImportProgressContent* content() const { return m_content; }
    // Null without a cancel action.
    SheetButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panel alone takes clicks while the screen beneath stays usable.
    void updateMask();

    ImportProgressContent* m_content;
    SheetPanelChrome* m_panel = nullptr;
    SheetButton* m_cancel = nullptr;
    bool m_leavesScreenUsable = false;
};

} // namespace zavovoz
