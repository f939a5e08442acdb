#include "Workspace/ZavovozLogoView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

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
    QFont font;
    font.setPointSizeF(32);
    font.setWeight(QFont::Black);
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
    painter.setFont(fallbackFont());
    painter.setPen(DesignTokens::textPrimary.resolved());
    painter.drawText(rect(), Qt::AlignCenter, fallbackText());
}

} // namespace zavovoz
