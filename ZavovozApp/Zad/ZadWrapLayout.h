#pragma once
// Lays its items out left to right in lines, each at its ideal size: an item moves to a new
// line only when it would end beyond the width and is not the first of its line, so one
// wider than the width stands alone and reaches past it. Items of a line share its top;
// `spacing` separates items and lines alike. Owned by its widget; main thread.

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <limits>

namespace zavovoz {

class ZadWrapLayout : public QLayout {
    Q_OBJECT
public:
    struct Arrangement {
        QSizeF size;
        QList<QPointF> origins; // in item order
    };
    // The arrangement of items of these ideal sizes within `maxWidth` (unbounded by default).
    static Arrangement arrange(
        const QList<QSizeF>& sizes, qreal maxWidth = std::numeric_limits<qreal>::max(), qreal spacing = 4);

    explicit ZadWrapLayout(qreal spacing, QWidget* parent = nullptr);
    ~ZadWrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSizeF> idealSizes() const;

    qreal m_spacing;
    QList<QLayoutItem*> m_items;
};

} // namespace zavovoz
