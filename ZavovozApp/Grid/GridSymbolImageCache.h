#pragma once
// Rendered symbol images shared by all grid drawing: each (name, size, weight) is rendered
// once from the design system's symbol table as a template (an alpha mask) and tinted with
// the colour it is drawn in. The name falls back to the caller's fallback, then to
// "questionmark.square". Entries are never removed; the set is small and fixed.
// Owned by the grid view; main thread only (fonts).

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringView>

class QPainter;

namespace zavovoz {

struct SymbolImageKey {
    QString name;
    double pointSize = 0;
    double weight = QFont::Normal;
    friend bool operator==(const SymbolImageKey&, const SymbolImageKey&) = default;
};
size_t qHash(const SymbolImageKey& key, size_t seed = 0) noexcept;

class GridSymbolImageCache {
public:
    // The template image of the resolved name at the size (in points) and weight, rendered at
    // the device pixel ratio; null when it cannot be made. Copies share the cached pixels.
    QImage image(QStringView name, QStringView fallback, double pointSize, double weight = QFont::Normal,
        qreal devicePixelRatio = 1);
    // Draws the resolved symbol tinted with `color`, centred in `rect`; false when nothing
    // could be drawn (callers with a hand-drawn fallback draw that).
    bool draw(QPainter& painter, const QRectF& rect, QStringView name, QStringView fallback, double pointSize,
        double weight, const QColor& color);

    qsizetype size() const { return m_images.size(); }

private:
    struct TintKey {
        SymbolImageKey symbol;
        qreal devicePixelRatio = 1;
        QRgb color = 0;
        friend bool operator==(const TintKey&, const TintKey&) = default;
    };
    friend size_t qHash(const TintKey& key, size_t seed) noexcept;

    QHash<SymbolImageKey, QHash<qreal, QImage>> m_images;
    QHash<TintKey, QImage> m_tinted;
};

} // namespace zavovoz
