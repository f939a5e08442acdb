#pragma once
// A symbol icon that never shows empty: the primary symbol when the symbol table has it,
// else the fallback, else "questionmark.square". Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>

namespace zavovoz {

class SafeSymbol : public QWidget {
    Q_OBJECT
public:
    SafeSymbol(QString primary, QString fallback, QWidget* parent = nullptr);

    void setSymbols(QString primary, QString fallback);
    QString primary() const { return primary_; }
    QString fallback() const { return fallback_; }
    // The name drawn, resolved anew on each call as the view is.
    QString resolvedName() const;

    ColorToken color() const { return color_; }
    void setColor(ColorToken color);
    // The glyph size in points; the widget is a square of this side.
    void setGlyphSize(qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString primary_;
    QString fallback_;
    ColorToken color_;
    qreal glyphSize_ = 13;
};

} // namespace zavovoz
