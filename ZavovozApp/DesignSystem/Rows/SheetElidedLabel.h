#pragma once
// One line of text in a kit font and colour that is cut at the end with an ellipsis when it
// does not fit, instead of widening its row. Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"
#include "DesignSystem/FontToken.h"

#include <QWidget>

namespace zavovoz {

class SheetElidedLabel : public QWidget {
    Q_OBJECT
public:
    SheetElidedLabel(const QString& text, FontToken font, ColorToken color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(ColorToken color);
    // What is drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    ColorToken m_color;
};

} // namespace zavovoz
