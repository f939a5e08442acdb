#include "DesignSystem/Controls/SheetProgressBar.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zavovoz {

SheetProgressBar::SheetProgressBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("0%"));
    Appearance::repaintOnChange(this);
}

void SheetProgressBar::setShare(double share)
{
    const double clamped = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
    if (clamped == m_share)
        return;
    m_share = clamped;
    setAccessibleName(QString::number(qRound(m_share * 100)) + QLatin1Char('%'));
    update();
}

void SheetProgressBar::setTint(ColorToken tint)
{
    m_tint = tint;
    update();
}

QSize SheetProgressBar::sizeHint() const { return QSize(200, height); }

void SheetProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect());
    const qreal radius = track.height() / 2;
    painter.setBrush(DesignTokens::neutralFill.resolved());
    painter.drawRoundedRect(track, radius, radius);
    if (m_share <= 0)
        return;
    // The fill never gets narrower than its own rounded ends.
    QRectF fill = track;
    fill.setWidth(std::max(track.height(), track.width() * m_share));
    painter.setBrush(m_tint.value_or(DesignTokens::blue).resolved());
    painter.drawRoundedRect(fill, radius, radius);
}

} // namespace zavovoz
