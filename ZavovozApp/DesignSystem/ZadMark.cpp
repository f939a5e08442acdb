/*
 * Computes the logo's shapes from a size and an optional time, then paints them with the three
 * colour tokens. geometry() holds no state, so the same size and time give the same shapes. The
 * timer only requests repaints; the pulse itself is read from the clock in paintEvent. Changes of
 * animation, reduced motion and visibility all go through updateTimer.
 */
#include "DesignSystem/ZadMark.h"

#include "DesignSystem/Appearance.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>
#include <numbers>

namespace zavovoz {

namespace {

constexpr qreal designSize = 120;
constexpr double pulsePeriodSeconds = 2.8;
// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double referenceDateOffset = 978'307'200;
// About 60 repaints a second; the interval sets smoothness, not the speed of the pulse.
constexpr int frameMilliseconds = 16;

} // namespace

ZadMark::ZadMark(
    ColorToken barColor, ColorToken faceColor, ColorToken eyeColor, QWidget* parent, std::optional<bool> reduceMotion)
    : QWidget(parent)
    , m_barColor(barColor)
    , m_faceColor(faceColor)
    , m_eyeColor(eyeColor)
    , m_reduceMotion(reduceMotion.value_or(qEnvironmentVariableIntValue("ZAVOVOZ_REDUCE_MOTION") == 1))
    , m_frames(new QTimer(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_frames->setInterval(frameMilliseconds);
    connect(m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    Appearance::repaintOnChange(this);
}

void ZadMark::setAnimating(bool animating)
{
    if (m_isAnimating == animating)
        return;
    m_isAnimating = animating;
    updateTimer();
    // Repaints even when the timer has just stopped, otherwise the eye would stay frozen in the
    // middle of a pulse.
    update();
}

void ZadMark::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    updateTimer();
    update();
}

bool ZadMark::isPulsing() const { return m_frames->isActive(); }

void ZadMark::updateTimer()
{
    if (m_isAnimating && !m_reduceMotion && isVisible())
        m_frames->start();
    else
        m_frames->stop();
}

void ZadMark::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void ZadMark::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

double ZadMark::referenceSecondsNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

ZadMark::Geometry ZadMark::geometry(QSizeF size, std::optional<double> seconds)
{
    // The smaller side sets the scale and the offsets centre the square: a 240 by 120 surface
    // gives f = 1, ox = 60 and oy = 0.
    const qreal f = std::min(size.width(), size.height()) / designSize;
    const qreal ox = (size.width() - designSize * f) / 2;
    const qreal oy = (size.height() - designSize * f) / 2;
    const auto place = [&](qreal x, qreal y, qreal w, qreal h, qreal radius) {
        return Shape { QRectF(ox + x * f, oy + y * f, w * f, h * f), radius * f };
    };
    Geometry geometry;
    // The pairs mirror each other about x = 60, and all four bars end at y = 88. The face is
    // centred on (60, 60), as is the eye, so moving one means moving the other.
    geometry.bars
        = { place(15, 52, 10, 36, 5), place(30, 34, 10, 54, 5), place(80, 34, 10, 54, 5), place(95, 52, 10, 36, 5) };
    geometry.face = place(47, 47, 26, 26, 8);
    qreal radius = 5.5;
    if (seconds) {
        // At 0.7 seconds the phase is 0.25 and swell is 1: opacity 1, radius 5.5, the same as the
        // static eye. At 2.1 seconds swell is 0: opacity 0.9, radius 5.35.
        const double phase = std::fmod(*seconds, pulsePeriodSeconds) / pulsePeriodSeconds;
        const double swell = std::sin(2 * std::numbers::pi * phase) * 0.5 + 0.5;
        geometry.eyeOpacity = 0.9 + 0.1 * swell;
        radius = 5.35 + 0.15 * swell;
    }
    geometry.eye = QRectF(ox + (60 - radius) * f, oy + (60 - radius) * f, 2 * radius * f, 2 * radius * f);
    return geometry;
}

void ZadMark::paintEvent(QPaintEvent*)
{
    const bool pulsing = m_isAnimating && !m_reduceMotion;
    // Taking the time from the clock keeps the pulse at its pace when frames are late or skipped,
    // and keeps several marks in step.
    const Geometry shapes = geometry(size(), pulsing ? std::optional<double>(referenceSecondsNow()) : std::nullopt);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto fill = [&painter](const Shape& shape, const QColor& color) {
        QPainterPath path;
        path.addRoundedRect(shape.rect, shape.radius, shape.radius);
        painter.fillPath(path, color);
    };
    const QColor bar = m_barColor.resolved();
    for (const Shape& shape : shapes.bars)
        fill(shape, bar);
    fill(shapes.face, m_faceColor.resolved());
    QColor eye = m_eyeColor.resolved();
    // Multiplied rather than set, so a translucent eye colour keeps its own alpha.
    eye.setAlphaF(eye.alphaF() * shapes.eyeOpacity);
    painter.setBrush(eye);
    painter.drawEllipse(shapes.eye);
}

} // namespace zavovoz
