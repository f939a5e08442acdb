#include "AppServices/Updates/UpdateTitlebarAccessory.h"

#include "AppServices/Updates/UpdateController.h"
#include "AppServices/Updates/UpdateTitlebarButton.h"

#include <QHBoxLayout>

namespace zavovoz {

UpdateTitlebarAccessory::UpdateTitlebarAccessory(UpdateController& controller, Metrics metrics, QWidget& parent)
    : QWidget(&parent)
    , m_controller(controller)
    , m_size(metrics.width, metrics.height)
    , m_button(new UpdateTitlebarButton(metrics.buttonHeight, this))
{
    setFixedSize(metrics.width, metrics.height);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    connect(m_button, &QAbstractButton::clicked, &m_controller, &UpdateController::checkForUpdates);
    connect(&m_controller, &UpdateController::availableVersionChanged, this, &UpdateTitlebarAccessory::refresh);
    refresh();
}

void UpdateTitlebarAccessory::refresh()
{
    m_button->setToolTip(m_controller.updateButtonHelpText());
    setVisible(m_controller.availableVersion().has_value());
    // The bar that holds the slot makes room for it as it comes and goes.
    parentWidget()->updateGeometry();
}

} // namespace zavovoz
