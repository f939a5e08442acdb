#pragma once
// The window's project title control, laid over the workspace's top-leading corner 8 points
// from the leading edge and 32 from the top: the store's document title, closing the project
// as its back action and renaming it as its rename action. It keeps its place and stays on
// top as the workspace resizes. Owned by the workspace it lies over (its Qt parent); the
// store outlives it; main thread.

#include <QPoint>
#include <QWidget>

namespace zavovoz {

class ProjectToolbarTitleControl;
class SpreadsheetStore;

class ProjectTitleOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr QPoint offset { 8, 32 };

    ProjectTitleOverlay(SpreadsheetStore& store, QWidget& workspace);

    ProjectToolbarTitleControl* control() const { return m_control; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    ProjectToolbarTitleControl* m_control;
};

} // namespace zavovoz
