#pragma once
// A small rounded colour square (radius 4) with a 1-point border. Owned by its Qt parent;
// main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>

namespace zavovoz {

class SheetColorSwatch : public QWidget {
    Q_OBJECT
public:
    SheetColorSwatch(ColorToken fill, qreal size, QWidget* parent = nullptr);

    ColorToken fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorToken m_fill;
};

} // namespace zavovoz
