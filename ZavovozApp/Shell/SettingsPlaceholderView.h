#pragma once
// What the Settings window shows until the settings page exists: its title and a Close
// button that runs the window's close action.
// Owned by the Settings window; main thread only.

#include "Shell/SettingsPageInputs.h"

#include <QWidget>

namespace zavovoz {

class SettingsPlaceholderView : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPlaceholderView(SettingsPageInputs inputs, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsPageInputs m_inputs;
};

} // namespace zavovoz
