#include "DesignSystem/ColumnTypeIcon.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SymbolTable.h"
#include "Model/SheetColumnTypePresentation.h"

#include <QPainter>
#include <QPixmap>

namespace zavovoz {

QIcon menuSymbolIcon(QStringView name)
{
    constexpr int side = 16;
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SymbolTable::paint(painter, QRectF(0, 0, side, side), name, DesignTokens::textSecondary.resolved(), 14);
    return QIcon(pixmap);
}

QIcon columnTypeIcon(SheetColumnType type)
{
    const SheetColumnTypePresentation shown = presentation(type);
    return menuSymbolIcon(SymbolTable::resolve(shown.systemImageName, shown.fallbackSystemImageName));
}

} // namespace zavovoz
