#pragma once
// What every kit row shares: a plain button drawn as a rounded rectangle of radius 6 whose
// fill and outline follow the row's kind, its selection (given by the caller, never changed
// here) and the pointer, easing with the hover animation. The hit area is the rounded
// rectangle; the row's content goes in contentLayout(). Owned by its Qt parent; main thread.

#include "DesignSystem/HoverButton.h"
#include "DesignSystem/Rows/SheetRowStyle.h"

#include <QMargins>

class QHBoxLayout;

namespace zavovoz {

class SheetRow : public HoverButton {
    Q_OBJECT
public:
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The colours the row shows once the hover easing has settled.
    SheetRowColors currentColors() const;
    QRectF surfaceRect() const;

    QHBoxLayout* contentLayout() const { return m_content; }

signals:
    // For trailing views that change with the pointer.
    void hoverChanged(bool hovered);

protected:
    enum class DisabledHover { follows, ignored };
    SheetRow(SheetRowKind kind, QWidget* parent);

    // Space outside the rounded rectangle, still part of the widget but not of the hit area.
    void setSurfaceMargins(const QMargins& margins);
    void setBaseLook(ColorToken baseFill, bool drawsBaseStroke);
    void setDisabledHover(DisabledHover policy)
    {
        setHoverTurns(policy == DisabledHover::ignored ? HoverTurns::withPointerWhileEnabled : HoverTurns::withPointer);
    }
    // Widgets of the row that must not take the pointer from it.
    static void passPointerThrough(QWidget* widget);
    virtual void selectionDidChange() { }

    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void hoverDidChange(bool hovered) override;

private:
    SheetRowKind m_kind;
    bool m_selected = false;
    ColorToken m_baseFill = ColorToken::clear();
    bool m_drawsBaseStroke = false;
    QMargins m_surfaceMargins;
    QHBoxLayout* m_content;
};

} // namespace zavovoz
