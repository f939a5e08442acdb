#pragma once
// A small status label, 22 points high, on the caller's fill, its text coloured by tone; the
// text is never cut. Not interactive. Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"

#include <QWidget>

namespace zavovoz {

class SheetBadge : public QWidget {
    Q_OBJECT
public:
    enum class Tone { neutral, success, warning };

    SheetBadge(const QString& text, Tone tone, ColorToken fill, QWidget* parent = nullptr);

    static ColorToken textColor(Tone tone);
    // From the badge's top to its text's baseline, for rows that line texts up on it.
    qreal baseline() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Tone m_tone;
    ColorToken m_fill;
};

} // namespace zavovoz
