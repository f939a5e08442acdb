#pragma once
// The view bar's buttons, each a plain button painted as a 28-point chip with a rounded
// rectangle of radius 6 behind it (selected fill when active, else hover fill when hovered):
// ViewBarChip is the menu chip of the tab strip (title, then a trailing symbol, 12 points of
// padding; hover eases in) and the control chip of the right-hand controls (symbol, then the
// title, 8 points of padding); ViewTabChip is one view's tab (its type's symbol in its tint and
// the name cut at a width limit). Chips report the pointer and are told whether they are
// hovered; a tab follows the pointer itself. Owned by the bar; main thread.

#include "DesignSystem/HoverButton.h"
#include "Model/SheetView.h"

#include <optional>

namespace zavovoz {

class ViewBarChip : public HoverButton {
    Q_OBJECT
public:
    enum class Kind { menu, control };

    ViewBarChip(Kind kind, const QString& title, const QString& systemImage, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QString systemImage() const { return m_systemImage; }
    void setSystemImage(const QString& systemImage);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    using HoverButton::setHovered;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The pointer entered (true) or left (false).
    void pointerInside(bool inside);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Kind m_kind;
    QString m_systemImage;
    bool m_active = false;
};

class ViewTabChip : public HoverButton {
    Q_OBJECT
public:
    ViewTabChip(const SheetView& view, bool isSelected, qreal maxTitleWidth, QWidget* parent = nullptr);

    const SheetView& view() const { return m_view; }
    bool isSelected() const { return m_selected; }
    // The name as drawn: cut with an ellipsis at the width limit.
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void renameRequested();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    SheetView m_view;
    bool m_selected;
    qreal m_maxTitleWidth;
};

} // namespace zavovoz
