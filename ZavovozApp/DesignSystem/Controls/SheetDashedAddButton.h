#pragma once
// An add button drawn as a tile at least 76 points high with a dashed outline, a plus and the
// title in plum; it fills with the hover colour while the pointer is over it. Owned by its Qt
// parent; main thread.

#include "DesignSystem/FontToken.h"
#include "DesignSystem/HoverButton.h"

namespace zavovoz {

class SheetDashedAddButton : public HoverButton {
    Q_OBJECT
public:
    SheetDashedAddButton(const QString& title, FontToken font, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    FontToken m_font;
};

} // namespace zavovoz
