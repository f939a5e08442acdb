// Moving rows and columns and resizing columns.
#include "Grid/SpreadsheetGridView.h"

#include <QTimer>

namespace zavovoz {

void SpreadsheetGridView::stopColumnDropAnimation()
{
    stopTimer(m_columnDropAnimationTimer);
    m_animatedColumnDropX.reset();
    m_targetColumnDropX.reset();
}

} // namespace zavovoz
