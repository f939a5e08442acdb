#pragma once
// Where the cards of one kanban column lie in its scrolling list: each card's height (title up
// to two lines, then each field's name and value, values up to two lines) and offset. Heights
// start as one-line estimates and are measured only for the cards that come on screen, so a
// column of many thousands of cards costs a few integers each until it is scrolled. Main
// thread (fonts).

#include "Store/Views/KanbanBoard.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <vector>

namespace zavovoz {

class KanbanCardLayout {
public:
    static constexpr int cardPadding = 12;
    static constexpr int cardSpacing = 8;
    static constexpr int bodySpacing = 8;
    static constexpr int fieldSpacing = 4;
    static constexpr int titleTrailingSpace = 30;
    static constexpr int moveButtonWidth = 30;
    static constexpr int moveButtonHeight = 28;
    static constexpr int moveButtonInset = 2;
    static constexpr int addButtonHeight = 34;
    static constexpr int bottomInset = 4;
    static constexpr int maximumLines = 2;

    // Cards to lay out at this width; every height an estimate.
    void reset(const QList<KanbanCard>& cards, int width);
    qsizetype count() const { return qsizetype(m_heights.size()); }
    int width() const { return m_width; }

    // Measures the cards that meet [top, bottom) until none changes; true when a height changed.
    bool measureRange(const QList<KanbanCard>& cards, int top, int bottom);
    // Top of a card; for count() the end of the last card plus its spacing.
    int offset(qsizetype index) const;
    int height(qsizetype index) const { return m_heights.at(size_t(index)); }
    QRect cardRect(qsizetype index) const { return { 0, offset(index), m_width, height(index) }; }
    // The card under a y of the list, or -1.
    qsizetype cardAt(int y) const;
    // The first card whose bottom is below y.
    qsizetype firstCardEndingAfter(int y) const;
    // The top of the "Add record" button, and the height of everything.
    int addButtonTop() const { return offset(count()); }
    int contentHeight() const { return addButtonTop() + addButtonHeight + bottomInset; }

    // Inside a card's rectangle.
    static QRect moveButtonRect(const QRect& card);
    static int titleWidth(int cardWidth) { return cardWidth - 2 * cardPadding - titleTrailingSpace - bodySpacing; }
    static int valueWidth(int cardWidth) { return cardWidth - 2 * cardPadding; }
    // Lines a text needs wrapped at width, one to maximumLines.
    static int lineCount(const QString& text, const QFont& font, int width);
    static int cardHeight(const KanbanCard& card, int titleLines, const QList<int>& valueLines);

private:
    int estimate(const KanbanCard& card) const;
    int measure(const KanbanCard& card) const;
    void rebuildOffsets(size_t from);

    int m_width = 0;
    std::vector<int> m_heights;
    std::vector<bool> m_measured;
    std::vector<int> m_offsets; // count() + 1 entries
};

} // namespace zavovoz
