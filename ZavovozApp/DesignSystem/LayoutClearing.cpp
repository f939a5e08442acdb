#include "DesignSystem/LayoutClearing.h"

#include <QLayout>
#include <QWidget>

namespace zavovoz {

void LayoutClearing::clear(QLayout& layout, Widgets widgets)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            if (widgets == Widgets::deleteNow) {
                delete widget;
            } else {
                // Hidden and out of the tree now; deleted once the event that led here returns.
                widget->hide();
                widget->setParent(nullptr);
                widget->deleteLater();
            }
        } else if (QLayout* nested = item->layout()) {
            clear(*nested, widgets);
        }
        delete item;
    }
}

} // namespace zavovoz
