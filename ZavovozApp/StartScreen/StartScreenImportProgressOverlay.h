#pragma once
// The dimming layer over the whole start screen while the store imports a file, with the
// progress panel (420 wide, on the page background) in its centre. It takes every click, so
// nothing beneath can be used meanwhile. When given a cancel action, a progress with a share
// also shows a "Cancel" button under its content, enabled while the progress can be
// cancelled. Owned by its Qt parent, whose size it follows; main thread.

#include "Store/Models/GridSessionValues.h"

#include <QWidget>
#include <functional>

namespace zavovoz {

class ImportProgressContent;
class SheetButton;

class StartScreenImportProgressOverlay : public QWidget {
    Q_OBJECT
public:
    StartScreenImportProgressOverlay(
        const ProjectImportProgress& progress, QWidget* parent, std::function<void()> cancelAction = {});

    void setProgress(const ProjectImportProgress& progress);
    ImportProgressContent* content() const { return m_content; }
    // Null without a cancel action.
    SheetButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ImportProgressContent* m_content;
    SheetButton* m_cancel = nullptr;
};

} // namespace zavovoz
