#pragma once
// The dimming layer over the whole start screen while the store imports a file, with the
// progress panel (420 wide, on the page background) in its centre. It takes every click, so
// nothing beneath can be used meanwhile. Owned by its Qt parent, whose size it follows;
// main thread.

#include "Store/Models/GridSessionValues.h"

#include <QWidget>

namespace zavovoz {

class ImportProgressContent;

class StartScreenImportProgressOverlay : public QWidget {
    Q_OBJECT
public:
    StartScreenImportProgressOverlay(const ProjectImportProgress& progress, QWidget* parent);

    void setProgress(const ProjectImportProgress& progress);
    ImportProgressContent* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ImportProgressContent* m_content;
};

} // namespace zavovoz
