#include "Workspace/Kanban/KanbanCardLayout.h"

#include "DesignSystem/DesignTokens.h"

#include <QFontMetrics>

#include <algorithm>

namespace zavovoz {

namespace {

int kanbanLineHeight(const FontToken& font) { return QFontMetrics(font.font()).lineSpacing(); }

} // namespace

int KanbanCardLayout::lineCount(const QString& text, const QFont& font, int width)
{
    if (text.isEmpty() || width <= 0)
        return 1;
    const QFontMetrics metrics(font);
    if (!text.contains(QLatin1Char('\n')) && metrics.horizontalAdvance(text) <= width)
        return 1;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    return std::clamp((bounds.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing(), 1, maximumLines);
}

int KanbanCardLayout::cardHeight(const KanbanCard& card, int titleLines, const QList<int>& valueLines)
{
    // The move button lies over the card's top trailing corner; the title row is as tall as its lines.
    int height = 2 * cardPadding + titleLines * kanbanLineHeight(DesignTokens::bodyMediumFont);
    for (qsizetype field = 0; field < card.fields.size(); ++field) {
        const int lines = field < valueLines.size() ? valueLines.at(field) : 1;
        height += bodySpacing + kanbanLineHeight(DesignTokens::captionMediumFont) + fieldSpacing
            + lines * kanbanLineHeight(DesignTokens::bodyFont);
    }
    return height;
}

int KanbanCardLayout::estimate(const KanbanCard& card) const { return cardHeight(card, 1, {}); }

int KanbanCardLayout::measure(const KanbanCard& card) const
{
    const QFont titleFont = DesignTokens::bodyMediumFont.font();
    const QFont valueFont = DesignTokens::bodyFont.font();
    QList<int> values;
    values.reserve(card.fields.size());
    for (const KanbanCardField& field : card.fields)
        values.append(lineCount(field.value, valueFont, valueWidth(m_width)));
    return cardHeight(card, lineCount(card.title, titleFont, titleWidth(m_width)), values);
}

void KanbanCardLayout::reset(const QList<KanbanCard>& cards, int width)
{
    m_width = width;
    const size_t count = size_t(cards.size());
    m_heights.resize(count);
    m_measured.assign(count, false);
    // Cards of one shape share an estimate; most boards have few shapes.
    int lastFields = -1;
    int lastEstimate = 0;
    for (size_t index = 0; index < count; ++index) {
        const KanbanCard& card = cards.at(qsizetype(index));
        if (int(card.fields.size()) != lastFields) {
            lastFields = int(card.fields.size());
            lastEstimate = estimate(card);
        }
        m_heights[index] = lastEstimate;
    }
    m_offsets.resize(count + 1);
    m_offsets[0] = 0;
    rebuildOffsets(0);
}

void KanbanCardLayout::rebuildOffsets(size_t from)
{
    for (size_t index = from; index < m_heights.size(); ++index)
        m_offsets[index + 1] = m_offsets[index] + m_heights[index] + cardSpacing;
}

bool KanbanCardLayout::measureRange(const QList<KanbanCard>& cards, int top, int bottom)
{
    bool changed = false;
    // Measuring can grow cards, which brings more of them into the range: go on until stable.
    for (qsizetype index = firstCardEndingAfter(top); index < count() && offset(index) < bottom; ++index) {
        if (m_measured[size_t(index)])
            continue;
        m_measured[size_t(index)] = true;
        const int measured = measure(cards.at(index));
        if (measured != m_heights[size_t(index)]) {
            m_heights[size_t(index)] = measured;
            rebuildOffsets(size_t(index));
            changed = true;
        }
    }
    return changed;
}

int KanbanCardLayout::offset(qsizetype index) const { return m_offsets.at(size_t(index)); }

qsizetype KanbanCardLayout::firstCardEndingAfter(int y) const
{
    // offsets[i + 1] - spacing is the bottom of card i.
    const auto it = std::upper_bound(m_offsets.begin() + 1, m_offsets.end(), y + cardSpacing);
    return qsizetype(it - (m_offsets.begin() + 1));
}

qsizetype KanbanCardLayout::cardAt(int y) const
{
    const qsizetype index = firstCardEndingAfter(y);
    if (index >= count() || y < offset(index) || y >= offset(index) + height(index))
        return -1;
    return index;
}

QRect KanbanCardLayout::moveButtonRect(const QRect& card)
{
    return { card.right() + 1 - moveButtonInset - moveButtonWidth, card.top() + moveButtonInset, moveButtonWidth,
        moveButtonHeight };
}

} // namespace zavovoz
