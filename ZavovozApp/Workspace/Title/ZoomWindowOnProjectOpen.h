#pragma once
// An invisible helper of the project window: each time a project opens in the window, it
// maximises the window once on the next main-thread turn, unless the window is maximised or
// in full screen already. A request made before its window is on screen waits for it.
// Owned by its Qt parent (inside the window); main thread.

#include <QWidget>

namespace zavovoz {

class ZoomWindowOnProjectOpen : public QWidget {
    Q_OBJECT
public:
    explicit ZoomWindowOnProjectOpen(QWidget* parent = nullptr);

    // The store's hasActiveDocument, given on every change: closed to open asks for a zoom.
    void setIsProjectOpen(bool isProjectOpen);
    bool needsZoom() const { return m_needsZoom; }
    void zoomWindowIfNeeded();

protected:
    // Shown with its window: a zoom asked for earlier happens now.
    void showEvent(QShowEvent* event) override;

private:
    bool m_wasProjectOpen = false;
    bool m_needsZoom = false;
};

} // namespace zavovoz
