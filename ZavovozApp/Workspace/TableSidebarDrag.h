#pragma once
// Reordering the tables sidebar by dragging a row: the drag's record, the drop slot chosen from
// the rows' vertical middles, the order with the dragged table moved, and the floating row's
// observable state. Only the sidebar order changes, never the project's. Main thread.

#include <QHash>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUuid>

namespace zavovoz {

struct TableDragState {
    QUuid sourceID;
    QList<QUuid> initialOrder;
    // Where the dragged table now stands among the other rows.
    qsizetype targetIndex = 0;

    friend bool operator==(const TableDragState&, const TableDragState&) = default;
};

namespace TableSidebarDrag {

constexpr qreal minimumDistance = 4;
constexpr qreal rowHeight = 28;
constexpr qreal draggedRowOpacity = 0.28;

// `order` is already merged with the project's tables. The first other row whose known frame
// has its middle strictly below `locationY`; past them all, the end.
qsizetype dropTargetIndex(
    const QList<QUuid>& order, const QHash<QUuid, QRectF>& rowFrames, const QUuid& sourceID, qreal locationY);
// The other rows with the source inserted at `targetIndex`, clamped to the list.
QList<QUuid> reorderedOrder(const QList<QUuid>& order, const QUuid& sourceID, qsizetype targetIndex);
// Half a row above the pointer, never above the list.
qreal previewY(qreal locationY);

} // namespace TableSidebarDrag

// The floating copy of the dragged row; each field notifies only on a real change.
class TableSidebarDragPreviewModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isActive() const { return m_isActive; }
    const QString& title() const { return m_title; }
    qreal y() const { return m_y; }
    void setActive(bool active);
    void setTitle(const QString& title);
    void setY(qreal y);

signals:
    void isActiveChanged();
    void titleChanged();
    void yChanged();

private:
    bool m_isActive = false;
    QString m_title;
    qreal m_y = 0;
};

} // namespace zavovoz
