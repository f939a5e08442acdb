#pragma once
// A shown top-level window in the light appearance for the kit's widget tests, and probes
// of what a widget drew.

#include "DesignSystem/Appearance.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// A plain surface that counts the presses and double clicks it receives.
class ClickTarget : public QWidget {
public:
    ClickTarget() { setMinimumSize(120, 30); }
    int presses = 0;
    int doubleClicks = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        ++doubleClicks;
        QWidget::mouseDoubleClickEvent(event);
    }
};

class KitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        zavovoz::Appearance::instance().setMode(zavovoz::AppearanceMode::light);
        window = std::make_unique<QWidget>();
        window->resize(480, 320);
        layout = new QVBoxLayout(window.get());
    }

    void show()
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        layout->activate();
    }

    static void hover(QWidget* widget)
    {
        const QPointF centre = QRectF(widget->rect()).center();
        QEnterEvent enter(centre, widget->mapTo(widget->window(), centre), widget->mapToGlobal(centre));
        QApplication::sendEvent(widget, &enter);
    }

    static void unhover(QWidget* widget)
    {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }

    static QColor pixel(QWidget* widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

    static bool near(const QColor& a, const QColor& b, int tolerance = 3)
    {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
            && qAbs(a.blue() - b.blue()) <= tolerance;
    }

    // What a colour drawn at opacity over background shows.
    static QColor faded(const QColor& background, const QColor& color, qreal opacity)
    {
        auto channel = [&](int from, int to) { return qRound(from + (to - from) * opacity); };
        return QColor(channel(background.red(), color.red()), channel(background.green(), color.green()),
            channel(background.blue(), color.blue()));
    }

    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
};
