#pragma once
// A rounded square with a symbol centred in it, at the greater of half the side and 12
// points unless given a size of its own; the symbol falls back as SafeSymbol does. No hover
// or selection look.
// Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>
#include <optional>

namespace zavovoz {

class SheetIconTile : public QWidget {
    Q_OBJECT
public:
    // An empty fallback means the system name again.
    SheetIconTile(const QString& systemName, const QString& fallbackSystemName, ColorToken foreground, ColorToken fill,
        qreal size, qreal cornerRadius, QWidget* parent = nullptr);

    void setColors(ColorToken foreground, ColorToken fill);
    ColorToken foreground() const { return m_foreground; }
    ColorToken fill() const { return m_fill; }
    QString resolvedSymbol() const;
    // A tile whose symbol follows a font of the theme rather than its own side.
    void setSymbolSize(qreal pixelSize);
    qreal symbolSize() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    QString m_fallbackSystemName;
    ColorToken m_foreground;
    ColorToken m_fill;
    qreal m_size;
    qreal m_cornerRadius;
    std::optional<qreal> m_symbolSize;
};

} // namespace zavovoz
