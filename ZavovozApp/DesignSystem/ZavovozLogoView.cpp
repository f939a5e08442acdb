#include "DesignSystem/ZavovozLogoView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/FontToken.h"

#include <QFontMetrics>
#include <QPainter>

namespace zavovoz {

namespace {

QString fallbackText() { return ZavovozLogoView::tr("zavovoz"); }

} // namespace

ZavovozLogoView::ZavovozLogoView(QWidget* parent)
    : QWidget(parent)
    , m_wordmark(QString::fromLatin1(wordmarkResource))
{
    setObjectName(QStringLiteral("zavovoz-logo"));
    setAccessibleName(QStringLiteral("Zavovoz"));
    Appearance::repaintOnChange(this);
}

QFont ZavovozLogoView::fallbackFont()
{
    // The kit's own face, as every system font of the design is.
    QFont font = FontToken { 32, QFont::Black }.font();
    font.setItalic(true);
    return font;
}

QSize ZavovozLogoView::sizeHint() const
{
    if (showsImage())
        return m_wordmark.deviceIndependentSize().toSize();
    const QFontMetrics metrics(fallbackFont());
    return QSize(metrics.horizontalAdvance(fallbackText()) + 4, metrics.height());
}

void ZavovozLogoView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (showsImage()) {
        const QSizeF fitted = m_wordmark.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.drawPixmap(target, m_wordmark, QRectF(m_wordmark.rect()));
        return;
    }
    const QFont font = fallbackFont();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(DesignTokens::textPrimary.resolved());
    // The onboarding frame is narrower than the name at full size in this face: the name is
    // shrunk to fit, as the image would be, rather than cut at both ends. Its ink is centred
    // across (the slant leaves the advance off centre) and its line box down.
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.tightBoundingRect(fallbackText());
    const qreal room = width() - 2.0;
    const qreal scale = ink.width() > room ? room / ink.width() : 1.0;
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    painter.drawText(QPointF(-ink.center().x(), (metrics.ascent() - metrics.descent()) / 2), fallbackText());
}

} // namespace zavovoz
