#include "Workspace/Gallery/GalleryCardView.h"

#include "DesignSystem/DesignTokens.h"
#include "Workspace/Gallery/GalleryCardText.h"
#include "Workspace/Gallery/GalleryFieldRow.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zavovoz {

namespace {

constexpr qreal galleryCardSpacing = 12;
constexpr qreal galleryFieldSpacing = 8;

qreal galleryCoverHeight(const GalleryCard& card, qreal inner)
{
    const qreal text = GalleryCardText::height(*card.coverValue, DesignTokens::bodyMediumFont.font(),
        inner - 2 * GalleryCardView::padding, GalleryCardView::coverLineLimit);
    return std::max(GalleryCardView::coverMinimumHeight, text + 2 * GalleryCardView::padding);
}

} // namespace

QRectF GalleryCardView::coverRect(const GalleryCard& card, qreal width)
{
    if (!card.coverValue)
        return {};
    const qreal inner = width - 2 * padding;
    return { padding, padding, inner, galleryCoverHeight(card, inner) };
}

qreal GalleryCardView::height(const GalleryCard& card, bool showsFieldNames, qreal width)
{
    const qreal inner = width - 2 * padding;
    qreal total = padding;
    if (card.coverValue)
        total += galleryCoverHeight(card, inner) + galleryCardSpacing;
    total += GalleryCardText::height(card.title, DesignTokens::bodyMediumFont.font(), inner, titleLineLimit);
    if (!card.fields.isEmpty()) {
        total += galleryCardSpacing;
        for (qsizetype i = 0; i < card.fields.size(); ++i)
            total += GalleryFieldRow::height(card.fields.at(i), showsFieldNames, inner)
                + (i > 0 ? galleryFieldSpacing : 0);
    }
    return std::ceil(total + padding);
}

void GalleryCardView::draw(
    QPainter& painter, const QRectF& rect, const GalleryCard& card, bool showsFieldNames, Hover hover)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = hover == Hover::on;
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, (hovered ? DesignTokens::hoverFill : DesignTokens::appBackground).resolved());
    painter.setPen(QPen((hovered ? DesignTokens::borderStrong : DesignTokens::border).resolved(), 1));
    painter.drawPath(shape);

    const qreal inner = rect.width() - 2 * padding;
    qreal top = rect.top() + padding;
    const QFont titleFont = DesignTokens::bodyMediumFont.font();
    if (card.coverValue) {
        const QRectF cover = coverRect(card, rect.width()).translated(rect.topLeft());
        QPainterPath block;
        block.addRoundedRect(cover, 6, 6);
        painter.fillPath(block, DesignTokens::secondaryBackground.resolved());
        GalleryCardText::draw(painter, cover.adjusted(padding, padding, -padding, -padding), *card.coverValue,
            titleFont, DesignTokens::textPrimary.resolved(), coverLineLimit);
        top = cover.bottom() + galleryCardSpacing;
    }
    GalleryCardText::draw(painter, QRectF(rect.left() + padding, top, inner, 0), card.title, titleFont,
        DesignTokens::textPrimary.resolved(), titleLineLimit);
    top += GalleryCardText::height(card.title, titleFont, inner, titleLineLimit);
    if (!card.fields.isEmpty())
        top += galleryCardSpacing;
    for (const GalleryCardField& field : card.fields) {
        GalleryFieldRow::draw(painter, QRectF(rect.left() + padding, top, inner, 0), field, showsFieldNames);
        top += GalleryFieldRow::height(field, showsFieldNames, inner) + galleryFieldSpacing;
    }
    painter.restore();
}

} // namespace zavovoz
