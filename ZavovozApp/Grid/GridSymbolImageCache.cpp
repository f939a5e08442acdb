#include "Grid/GridSymbolImageCache.h"

#include "DesignSystem/SymbolTable.h"

#include <QHashFunctions>
#include <QPainter>

#include <cmath>

namespace zavovoz {

size_t qHash(const SymbolImageKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.name, key.pointSize, key.weight);
}

size_t qHash(const GridSymbolImageCache::TintKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.symbol, key.devicePixelRatio, key.color);
}

QImage GridSymbolImageCache::image(
    QStringView name, QStringView fallback, double pointSize, double weight, qreal devicePixelRatio)
{
    const SymbolImageKey key { SymbolTable::resolve(name, fallback), pointSize, weight };
    QHash<qreal, QImage>& byRatio = m_images[key];
    const auto found = byRatio.constFind(devicePixelRatio);
    if (found != byRatio.constEnd())
        return found.value();
    QImage rendered;
    const int side = int(std::ceil(pointSize * devicePixelRatio));
    if (std::isfinite(pointSize) && pointSize > 0 && devicePixelRatio > 0 && side > 0) {
        rendered = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        rendered.setDevicePixelRatio(devicePixelRatio);
        rendered.fill(Qt::transparent);
        QPainter painter(&rendered);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        SymbolTable::paint(painter, QRectF(0, 0, pointSize, pointSize), key.name, Qt::black, pointSize);
    }
    if (rendered.isNull())
        return rendered;
    byRatio.insert(devicePixelRatio, rendered);
    return rendered;
}

bool GridSymbolImageCache::draw(QPainter& painter, const QRectF& rect, QStringView name, QStringView fallback,
    double pointSize, double weight, const QColor& color)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QImage mask = image(name, fallback, pointSize, weight, ratio);
    if (mask.isNull())
        return false;
    const TintKey key { { SymbolTable::resolve(name, fallback), pointSize, weight }, ratio, color.rgba() };
    auto tinted = m_tinted.constFind(key);
    if (tinted == m_tinted.constEnd()) {
        QImage image = mask;
        QPainter tint(&image);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(QPointF(0, 0), image.deviceIndependentSize()), color);
        tint.end();
        tinted = m_tinted.insert(key, image);
    }
    const QSizeF size = tinted->deviceIndependentSize();
    const QPointF origin(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2);
    painter.drawImage(origin, *tinted);
    return true;
}

} // namespace zavovoz
