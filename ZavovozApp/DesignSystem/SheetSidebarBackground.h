#pragma once
// The background of the navigation column and the window container: the sidebar colour,
// a flat warm white in the light appearance and a warm dark grey in the dark one (the
// translucent sidebar material has no counterpart here). Owned by its Qt parent; main
// thread.

#include <QWidget>

namespace zavovoz {

class SheetSidebarBackground : public QWidget {
    Q_OBJECT
public:
    explicit SheetSidebarBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The window container's background is the sidebar's.
using SheetNavigationChromeBackground = SheetSidebarBackground;

} // namespace zavovoz
