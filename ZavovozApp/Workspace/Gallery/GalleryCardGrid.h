#pragma once
// The scrolling grid of gallery cards, 16 points in from every edge, rows 12 apart and each
// as high as its highest card. The first rows are measured at once, the others as they come
// into view (until then they count as high as the measured ones on average), and cards are
// drawn rather than made as widgets, so that a gallery of any size shows at once. A click on
// a card opens its record; the pointer's card takes the hover look and shows its title as a
// tooltip. Owned by the gallery view; main thread.

#include "Store/Views/GalleryViewState.h"
#include "Workspace/Gallery/GalleryGridColumns.h"

#include <QAbstractScrollArea>
#include <functional>
#include <optional>
#include <vector>

namespace zavovoz {

class GalleryCardGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int inset = 16;
    static constexpr int rowSpacing = 12;
    // Rows measured whenever the cards or the width change; the rest as they come into view.
    static constexpr qsizetype measuredAtOnce = 40;

    GalleryCardGrid(GalleryGridColumns columns, std::function<void(const QUuid&)> openRecord, QWidget* parent);

    void setCards(const QList<GalleryCard>& cards, bool showsFieldNames);
    const QList<GalleryCard>& cards() const { return m_cards; }
    // The card's place in the viewport now (measuring the rows above it).
    QRect cardRect(qsizetype index);
    std::optional<qsizetype> hoveredCard() const { return m_hovered; }
    std::optional<qsizetype> cardAt(const QPoint& viewportPoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int columnCount() const;
    double available() const;
    qsizetype rowCount() const;
    int rowHeight(qsizetype row);
    // The row's top in content coordinates.
    int rowTop(qsizetype row);
    int contentHeight() const;
    // Visits the rows that reach from `offset` to `bottom` (content coordinates) with their
    // tops and heights, measuring them, until `visit` answers false.
    void forEachShownRow(int offset, int bottom, const std::function<bool(qsizetype, int, int)>& visit);
    void resetMeasures();
    void followViewportWidth();
    void updateScrollRange();
    void setHovered(std::optional<qsizetype> card);

    GalleryGridColumns m_columns;
    std::function<void(const QUuid&)> m_openRecord;
    QList<GalleryCard> m_cards;
    bool m_showsFieldNames = true;
    std::vector<int> m_rowHeights; // 0 until measured
    qint64 m_measuredSum = 0;
    qsizetype m_measuredCount = 0;
    int m_estimate = 0;
    std::optional<qsizetype> m_hovered;
    int m_measuredWidth = -1;
    bool m_followingWidth = false;
};

} // namespace zavovoz
