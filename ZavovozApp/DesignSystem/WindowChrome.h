#pragma once
// The title-bar behaviour of windows whose own views cover the top strip: what a double
// click there does (the "AppleActionOnDoubleClick" setting: "Minimize", "None", else zoom),
// the application's zoom between the screen's available area and the centred standard
// 1180 by 760 frame, and the test of whether a press is a double click in the title strip.
// Stateless; main thread.

#include <QList>
#include <QRect>

class QEvent;
class QSettings;
class QWidget;

namespace zavovoz {

enum class TitlebarDoubleClickAction { zoom, minimize, none };

class WindowChrome {
public:
    static constexpr const char* doubleClickSettingKey = "AppleActionOnDoubleClick";
    // The title strip reaches this far below the top of the window's content.
    static constexpr int titleStripHeight = 36;
    // Tolerance of the frame comparisons, and the margin kept around window buttons.
    static constexpr int frameTolerance = 2;
    static constexpr int windowButtonMargin = 6;
    static constexpr QSize standardSize { 1180, 760 };

    static TitlebarDoubleClickAction doubleClickAction(const QSettings& settings);
    // Applies the saved setting of the application's settings to window.
    static void performTitlebarDoubleClickAction(QWidget* window);
    static void performTitlebarDoubleClickAction(QWidget* window, TitlebarDoubleClickAction action);

    // The smaller of the visible size and 1180 by 760, centred on the visible area.
    static QRect standardFrame(const QRect& visible);
    // Left, bottom, width and height each within 2 points.
    static bool matchesFrame(const QRect& frame, const QRect& other);
    // Where a zoom takes a window frame: the standard frame when it fills the visible area or
    // is maximised away from the standard size, else the visible area.
    static QRect zoomTarget(const QRect& frame, const QRect& visible, bool maximized);
    static void toggleWindowZoom(QWidget* window);

    // A left double click (not a single or a third click) delivered to a widget of window,
    // not in full screen, at most 36 points below the top of the content, and not within 6
    // points of a visible one of windowButtons.
    static bool isTitlebarDoubleClick(
        const QEvent* event, const QWidget* receiver, const QWidget* window, const QList<QWidget*>& windowButtons = {});
};

} // namespace zavovoz
