#include "Shell/SettingsWindow.h"

#include "Shell/AppDelegate.h"
#include "StartScreen/OnboardingCompletion.h"
#include "StartScreen/SettingsView.h"
#include "Store/Core/SpreadsheetStore.h"

#include <QApplication>
#include <QMessageBox>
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

    // Failures of the page (a library that cannot be read, data that could not be deleted)
    // reach the settings store's alert, and no project window shows that one: this window does.
    SpreadsheetStore& store = delegate.settingsStore();
    connect(&store, &SpreadsheetStore::alertMessageChanged, this, [this, &store] {
        const std::optional<QString> message = store.alertMessage();
        if (!message || message->isEmpty())
            return;
        store.setAlertMessage(std::nullopt);
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Zavovoz"), *message, QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("settings-window-alert"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });

    // No record: every command of a project stays disabled here.
    delegate.addMenuBar(*this);
}

} // namespace zavovoz
