#include "Zad/ZadWrapLayout.h"

#include <QWidget>
#include <cmath>

namespace zavovoz {

ZadWrapLayout::Arrangement ZadWrapLayout::arrange(const QList<QSizeF>& sizes, qreal maxWidth, qreal spacing)
{
    Arrangement arrangement;
    qreal x = 0;
    qreal y = 0;
    qreal lineHeight = 0;
    qreal right = 0;
    for (const QSizeF& size : sizes) {
        if (x > 0 && x + size.width() > maxWidth) {
            y += lineHeight + spacing;
            lineHeight = 0;
            x = 0;
        }
        arrangement.origins.append(QPointF(x, y));
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + spacing;
        right = std::max(right, x - spacing);
    }
    arrangement.size = QSizeF(std::min(maxWidth, right), y + lineHeight);
    return arrangement;
}

ZadWrapLayout::ZadWrapLayout(qreal spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ZadWrapLayout::~ZadWrapLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ZadWrapLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* ZadWrapLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QList<QSizeF> ZadWrapLayout::idealSizes() const
{
    QList<QSizeF> sizes;
    for (QLayoutItem* item : m_items)
        sizes.append(item->isEmpty() ? QSizeF(0, 0) : QSizeF(item->sizeHint()));
    return sizes;
}

int ZadWrapLayout::heightForWidth(int width) const
{
    return int(std::ceil(arrange(idealSizes(), width, m_spacing).size.height()));
}

QSize ZadWrapLayout::sizeHint() const
{
    return arrange(idealSizes(), std::numeric_limits<qreal>::max(), m_spacing).size.toSize();
}

QSize ZadWrapLayout::minimumSize() const
{
    // Any width will do: an item wider than the layout reaches past it rather than widening
    // what holds it. However narrow, the items take at least the tallest one's height.
    qreal tallest = 0;
    for (const QSizeF& size : idealSizes())
        tallest = std::max(tallest, size.height());
    return QSize(0, int(std::ceil(tallest)));
}

void ZadWrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QList<QSizeF> sizes = idealSizes();
    const Arrangement arrangement = arrange(sizes, rect.width(), m_spacing);
    for (qsizetype index = 0; index < m_items.size(); ++index) {
        const QPointF origin = QPointF(rect.topLeft()) + arrangement.origins.at(index);
        m_items.at(index)->setGeometry(QRect(origin.toPoint(), sizes.at(index).toSize()));
    }
}

} // namespace zavovoz
