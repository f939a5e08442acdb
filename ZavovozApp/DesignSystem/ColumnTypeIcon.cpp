#include "DesignSystem/ColumnTypeIcon.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SymbolTable.h"
#include "Model/SheetColumnTypePresentation.h"

#include <QPainter>
#include <QPixmap>

namespace zavovoz {

QIcon columnTypeIcon(SheetColumnType type)
{
    const SheetColumnTypePresentation shown = presentation(type);
    constexpr int side = 16;
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SymbolTable::paint(painter, QRectF(0, 0, side, side),
        SymbolTable::resolve(shown.systemImageName, shown.fallbackSystemImageName),
        DesignTokens::textSecondary.resolved(), 14);
    return QIcon(pixmap);
}

} // namespace zavovoz
