#include "StartScreen/CloudAuthPanelPresenter.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"

#include <QMessageBox>
#include <QPushButton>

namespace zavovoz {

CloudAuthPanelPresenter::CloudAuthPanelPresenter(SpreadsheetStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setFixedSize(0, 0);
    connect(&store.cloudSession(), &CloudSessionModel::cloudAuthPresentationChanged, this,
        &CloudAuthPanelPresenter::refresh);
    refresh();
}

void CloudAuthPanelPresenter::refresh()
{
    const auto& presentation = m_store.cloudSession().cloudAuthPresentation();
    if (!presentation) {
        if (QMessageBox* panel = m_panel) {
            m_panel = nullptr;
            panel->close();
        }
        return;
    }
    if (m_panel)
        return;
    const bool setup = presentation->mode == ZavovozCloudAuthPresentationMode::setup;
    auto* panel = new QMessageBox(QMessageBox::Information,
        setup ? QStringLiteral("Set up Zavovoz Cloud") : QStringLiteral("Sign in to Zavovoz Cloud"),
        QStringLiteral("Signing in to Zavovoz Cloud is not available in this version. Local projects keep working "
                       "without an account."),
        QMessageBox::Close, parentWidget() ? parentWidget()->window() : nullptr);
    panel->setObjectName(QLatin1String(panelIdentifier));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    connect(panel, &QMessageBox::finished, this, [this, panel] {
        if (m_panel != panel)
            return;
        m_panel = nullptr;
        // Closing the panel ends the request, as a dismissed sign-in does.
        m_store.cloudSession().setCloudAuthPresentation(std::nullopt);
    });
    m_panel = panel;
    panel->open();
}

} // namespace zavovoz
