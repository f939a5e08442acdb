#include "Shell/SettingsWindow.h"

#include "Shell/AppDelegate.h"
#include "StartScreen/OnboardingCompletion.h"
#include "StartScreen/SettingsView.h"

#include <QApplication>
#include <QSettings>

namespace zavovoz {

SettingsWindow::SettingsWindow(AppDelegate& delegate, QWidget* parent)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("settings-window"));
    setWindowTitle(QStringLiteral("Settings"));
    setMinimumSize(defaultWidth, defaultHeight);
    resize(defaultWidth, defaultHeight);

    SettingsPageInputs inputs;
    inputs.store = &delegate.settingsStore();
    inputs.updateController = &delegate.updateController();
    inputs.closeAction = [this] {
        QWidget* key = QApplication::activeWindow();
        (key ? key : this)->close();
    };
    inputs.resetForFreshStartAction = [] {
        QSettings settings;
        setHasCompletedOnboarding(settings, false);
    };
    inputs.presentsCloudAuthSheet = true;
    setCentralWidget(new SettingsView(std::move(inputs), this));

    // No record: every command of a project stays disabled here.
    delegate.addMenuBar(*this);
}

} // namespace zavovoz
