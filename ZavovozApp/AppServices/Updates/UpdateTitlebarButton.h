#pragma once
// The small blue "Update" button of a window's top bar: the download symbol and "Update" in
// 12-point white on a blue rounded rectangle (radius 4) whose fill fades to 0.94 on hover and
// 0.82 while pressed, with a thin white border; 45 % opacity when disabled, and hover is
// tracked only while enabled. Owned by its Qt parent; main thread.

#include "DesignSystem/HoverButton.h"

namespace zavovoz {

class UpdateTitlebarButton : public HoverButton {
    Q_OBJECT
public:
    static constexpr const char* objectNameText = "update-titlebar-button";

    explicit UpdateTitlebarButton(qreal height, QWidget* parent = nullptr);

    // The fill's and the border's opacity drawn now.
    qreal fillOpacity() const;
    qreal borderOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    qreal m_height;
};

} // namespace zavovoz
