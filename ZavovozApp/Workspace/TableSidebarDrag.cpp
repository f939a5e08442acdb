#include "Workspace/TableSidebarDrag.h"

#include <algorithm>

namespace zavovoz {

namespace TableSidebarDrag {

namespace {

QList<QUuid> otherRows(const QList<QUuid>& order, const QUuid& sourceID)
{
    QList<QUuid> others = order;
    others.removeAll(sourceID);
    return others;
}

} // namespace

qsizetype dropTargetIndex(
    const QList<QUuid>& order, const QHash<QUuid, QRectF>& rowFrames, const QUuid& sourceID, qreal locationY)
{
    const QList<QUuid> others = otherRows(order, sourceID);
    for (qsizetype index = 0; index < others.size(); ++index) {
        const auto frame = rowFrames.constFind(others.at(index));
        if (frame != rowFrames.cend() && frame->center().y() > locationY)
            return index;
    }
    return others.size();
}

QList<QUuid> reorderedOrder(const QList<QUuid>& order, const QUuid& sourceID, qsizetype targetIndex)
{
    QList<QUuid> others = otherRows(order, sourceID);
    others.insert(std::clamp<qsizetype>(targetIndex, 0, others.size()), sourceID);
    return others;
}

qreal previewY(qreal locationY) { return std::max<qreal>(0, locationY - rowHeight / 2); }

} // namespace TableSidebarDrag

void TableSidebarDragPreviewModel::setActive(bool active)
{
    if (m_isActive == active)
        return;
    m_isActive = active;
    emit isActiveChanged();
}

void TableSidebarDragPreviewModel::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged();
}

void TableSidebarDragPreviewModel::setY(qreal y)
{
    if (qFuzzyCompare(m_y + 1, y + 1))
        return;
    m_y = y;
    emit yChanged();
}

} // namespace zavovoz
