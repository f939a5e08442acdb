#include "DesignSystem/ScrollingColumn.h"

#include <QMargins>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zavovoz {

QVBoxLayout* ScrollingColumn::install(QScrollArea& scroll, const QMargins& margins, int spacing)
{
    scroll.setFrameShape(QFrame::NoFrame);
    scroll.setWidgetResizable(true);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.viewport()->setAutoFillBackground(false);
    auto* rows = new QWidget;
    auto* layout = new QVBoxLayout(rows);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    scroll.setWidget(rows);
    return layout;
}

} // namespace zavovoz
