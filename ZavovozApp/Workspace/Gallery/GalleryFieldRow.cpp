#include "Workspace/Gallery/GalleryFieldRow.h"

#include "DesignSystem/DesignTokens.h"
#include "Workspace/Gallery/GalleryCardText.h"

#include <QFontMetricsF>
#include <QPainter>

namespace zavovoz {

namespace {

constexpr qreal galleryFieldNameGap = 2;

} // namespace

qreal GalleryFieldRow::height(const GalleryCardField& field, bool showsFieldNames, qreal width)
{
    qreal total = GalleryCardText::height(field.value, DesignTokens::bodyFont.font(), width, valueLineLimit);
    if (showsFieldNames)
        total += QFontMetricsF(DesignTokens::captionMediumFont.font()).lineSpacing() + galleryFieldNameGap;
    return total;
}

void GalleryFieldRow::draw(QPainter& painter, const QRectF& rect, const GalleryCardField& field, bool showsFieldNames)
{
    qreal top = rect.top();
    if (showsFieldNames) {
        const QFont font = DesignTokens::captionMediumFont.font();
        GalleryCardText::draw(painter, QRectF(rect.left(), top, rect.width(), 0), field.name, font,
            DesignTokens::textTertiary.resolved(), 1);
        top += QFontMetricsF(font).lineSpacing() + galleryFieldNameGap;
    }
    GalleryCardText::draw(painter, QRectF(rect.left(), top, rect.width(), 0), field.value,
        DesignTokens::bodyFont.font(), DesignTokens::textSecondary.resolved(), valueLineLimit);
}

} // namespace zavovoz
