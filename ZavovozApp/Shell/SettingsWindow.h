#pragma once
// The Settings window: the page of the settings store (the delegate's first store, which
// lives for the whole process) with that store's alerts, 720 by 620 and never smaller, with the menu bar of a window
// that publishes no commands (only New Project Window and Quit act there).
// Made by the delegate, one at a time; deletes itself when closed; main thread only. The
// delegate outlives it.

#include <QMainWindow>

namespace zavovoz {

class AppDelegate;

class SettingsWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 720;
    static constexpr int defaultHeight = 620;

    explicit SettingsWindow(AppDelegate& delegate, QWidget* parent = nullptr);
};

} // namespace zavovoz
