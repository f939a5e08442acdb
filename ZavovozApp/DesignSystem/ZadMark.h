#pragma once
// The assistant's logo drawn in code at any size: four rounded bars beside a square face
// with a round eye, in a 120-unit design square centred in the widget. While animating
// (and motion is not reduced) the eye pulses once every 2.8 seconds, redrawn on a frame timer
// that runs only while the mark is visible. Hidden from accessibility.
// Owned by its Qt parent; main thread.

#include "DesignSystem/ColorToken.h"

#include <QList>
#include <QRectF>
#include <QWidget>
#include <optional>

class QTimer;

namespace zavovoz {

class ZadMark : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        QRectF rect;
        qreal radius = 0;
    };
    struct Geometry {
        QList<Shape> bars; // outer left, inner left, inner right, outer right
        Shape face;
        QRectF eye; // a circle's bounding box
        qreal eyeOpacity = 1;
    };

    // `reduceMotion` none: the setting ZAVOVOZ_REDUCE_MOTION=1 of the environment.
    ZadMark(ColorToken barColor, ColorToken faceColor, ColorToken eyeColor, QWidget* parent = nullptr,
        std::optional<bool> reduceMotion = std::nullopt);

    bool isAnimating() const { return m_isAnimating; }
    void setAnimating(bool animating);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);
    // True while frames are being drawn.
    bool isPulsing() const;

    // The shapes for a surface of `size`: static without a time, else pulsing at `seconds`
    // since 2001-01-01 UTC.
    static Geometry geometry(QSizeF size, std::optional<double> seconds = std::nullopt);
    static double referenceSecondsNow();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return { 64, 64 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();

    ColorToken m_barColor;
    ColorToken m_faceColor;
    ColorToken m_eyeColor;
    bool m_isAnimating = false;
    bool m_reduceMotion = false;
    QTimer* m_frames;
};

} // namespace zavovoz
