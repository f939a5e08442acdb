/*
 * Runs a widget's normal painting through a QPaintDevice that has a size and resolution but no
 * pixels. The device owns the engine, QPainter hands the engine each draw call, and only text
 * calls leave a trace. The engine follows the painter's transform to turn local positions into
 * widget coordinates, and the list is copied out and sorted before the device is destroyed.
 */
#pragma once
// The texts a widget paints, read from its own paint: the widget is rendered into a device
// whose engine keeps every text item drawn with its position, instead of pixels. For tests
// that check what a screen shows without comparing images. Main thread.

#include <QImage>
#include <QLine>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QTextItem>
#include <QTransform>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace zavovoz::testing {

// One text item as the engine received it; a string may be split over several. The position is the
// start of the baseline, not the top left corner.
struct PaintedText {
    QString text;
    QPointF position; // in the rendered widget's coordinates
};

class PaintedTexts {
public:
    // Renders `widget` (and its children) once and keeps what it drew, top to bottom, then
    // left to right.
    static QList<PaintedText> of(QWidget& widget)
    {
        Device device(widget.size());
        // The zero offset keeps positions relative to the widget, and the empty region means all
        // of it.
        widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
        QList<PaintedText> texts = device.engine->texts;
        // Heights are compared exactly: a text at (50, 10) comes before one at (5, 10.5). Items at
        // the same point stay in paint order.
        std::stable_sort(texts.begin(), texts.end(), [](const PaintedText& a, const PaintedText& b) {
            return a.position.y() != b.position.y() ? a.position.y() < b.position.y() : a.position.x() < b.position.x();
        });
        return texts;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        // Claiming all features keeps QPainter from emulating them, which could turn text into
        // paths or pixmaps. In return the engine must apply the transform itself.
        Engine()
            : QPaintEngine(QPaintEngine::AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // QPainter reports state changes before the drawing they affect. Clip, pen and font are
        // ignored, so a text that is drawn but clipped away is still listed.
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & QPaintEngine::DirtyTransform)
                m_transform = state.transform();
        }
        // Everything but text is dropped.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { }
        // Text painted as a path, or first into a pixmap, is therefore not found.
        void drawPath(const QPainterPath&) override { }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override { }
        void drawRects(const QRectF*, int) override { }
        void drawRects(const QRect*, int) override { }
        void drawLines(const QLineF*, int) override { }
        void drawLines(const QLine*, int) override { }
        void drawEllipse(const QRectF&) override { }
        void drawEllipse(const QRect&) override { }
        void drawPoints(const QPointF*, int) override { }
        void drawPoints(const QPoint*, int) override { }
        void drawTextItem(const QPointF& point, const QTextItem& item) override
        {
            // With a transform that moves by (20, 30), a text at (0, 10) is kept at (20, 40).
            texts.append({ item.text(), m_transform.map(point) });
        }
        Type type() const override { return QPaintEngine::User; }

        QList<PaintedText> texts;

    private:
        QTransform m_transform;
    };

    class Device final : public QPaintDevice {
    public:
        explicit Device(const QSize& size)
            : engine(std::make_unique<Engine>())
            , m_size(size)
        {
        }
        QPaintEngine* paintEngine() const override { return engine.get(); }
        std::unique_ptr<Engine> engine;

    protected:
        int metric(PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case PdmWidth:
                return m_size.width();
            case PdmHeight:
                return m_size.height();
            case PdmDepth:
                return 32;
            // At 72 dpi a point equals a pixel, so a 12 point font is 12 pixels, whatever the
            // screen.
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 72;
            case PdmDevicePixelRatio:
                return 1;
            // The same ratio of 1 in Qt's fixed-point form; it must agree with the case above.
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return QPaintDevice::metric(metric);
            }
        }

    private:
        QSize m_size;
    };
};

} // namespace zavovoz::testing
