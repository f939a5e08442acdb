#pragma once
// The surface of the view bar's option lists: its rows stacked 2 points apart, 4 points in
// from every edge, 260 points wide, on the surface colour. ViewCreationOptionRow is one row
// of the add-view list: the type's symbol in a tile, its title and what it needs, filled
// under the pointer. Owned by the popover that shows them; main thread.

#include "DesignSystem/HoverButton.h"
#include "Model/SheetViewType.h"
#include "Workspace/ViewBar/ViewBarPopover.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace zavovoz {

class ViewOptionsPopover : public ViewBarPopover {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 260;

    explicit ViewOptionsPopover(QWidget* parent = nullptr);
    // The row becomes a child of the list, after the rows added before.
    void addRow(QWidget* row);

private:
    QVBoxLayout* m_rows;
};

class ViewCreationOptionRow : public HoverButton {
    Q_OBJECT
public:
    explicit ViewCreationOptionRow(SheetViewType type, QWidget* parent = nullptr);

    SheetViewType type() const { return m_type; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    SheetViewType m_type;
};

} // namespace zavovoz
