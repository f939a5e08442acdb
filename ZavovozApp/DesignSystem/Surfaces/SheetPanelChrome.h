#pragma once
// The kit's panel background around a content widget: a rounded rectangle filled behind it
// and a 1-point outline over it. Adds no padding and does not clip. Owned by its Qt parent;
// main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>

namespace zavovoz {

class SheetPanelChrome : public QWidget {
    Q_OBJECT
public:
    // `content` (may be null) becomes a child filling the panel.
    SheetPanelChrome(
        ColorToken fill, qreal radius, ColorToken stroke, QWidget* content = nullptr, QWidget* parent = nullptr);

    ColorToken fill() const { return m_fill; }
    ColorToken stroke() const { return m_stroke; }
    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The outline lies over the content.
    bool event(QEvent* event) override;

private:
    ColorToken m_fill;
    qreal m_radius;
    ColorToken m_stroke;
    QWidget* m_outline = nullptr;
};

} // namespace zavovoz
