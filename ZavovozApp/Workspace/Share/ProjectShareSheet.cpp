#include "Workspace/Share/ProjectShareSheet.h"

#include "StartScreen/CloudProjectShareView.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudIdentityModel.h"
#include "Workspace/Share/LocalProjectShareSheets.h"
#include "Workspace/Share/ProjectShareFlow.h"

#include <QVBoxLayout>

namespace zavovoz {

ProjectShareSheet::ProjectShareSheet(
    ProjectShareFlow& flow, SpreadsheetStore& store, InviteViewFactory makeInviteView, QWidget* parent)
    : QDialog(parent)
    , m_flow(flow)
    , m_store(store)
    , m_makeInviteView(std::move(makeInviteView))
{
    setObjectName(QStringLiteral("project-share-sheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Share Project"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(&flow, &ProjectShareFlow::stateChanged, this, &ProjectShareSheet::followFlow);
    // The confirmation's texts and button follow the account while it is shown.
    CloudIdentityModel& identity = store.cloudIdentity();
    for (auto signal :
        { &CloudIdentityModel::cloudAccountChanged, &CloudIdentityModel::hasLoadedInitialCloudDataChanged,
            &CloudIdentityModel::cloudAccountLoadErrorMessageChanged,
            &CloudIdentityModel::cloudInitializationUnavailableChanged })
        connect(&identity, signal, this, [this] {
            if (m_flow.state().kind == ProjectShareFlowState::Kind::confirmingMove)
                rebuildBody();
        });
    connect(this, &QDialog::finished, this, [this] {
        m_flow.setProjectShareSheetPresented(false);
        m_flow.shareSheetDismissed();
    });
    followFlow();
}

void ProjectShareSheet::followFlow()
{
    if (!m_flow.isProjectShareSheetPresented()) {
        if (isVisible())
            done(QDialog::Rejected);
        return;
    }
    rebuildBody();
    if (!isVisible())
        open();
}

void ProjectShareSheet::rebuildBody()
{
    if (m_body) {
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
        m_body = nullptr;
    }
    m_body = makeBody();
    if (m_body)
        layout()->addWidget(m_body);
}

QWidget* ProjectShareSheet::makeBody()
{
    using Kind = ProjectShareFlowState::Kind;
    ProjectShareFlow* flow = &m_flow;
    auto toIdle = [flow] { flow->dismiss(); };
    const ProjectShareFlowState& state = m_flow.state();
    switch (state.kind) {
    case Kind::idle:
        return nullptr;
    case Kind::confirmingMove:
        return new LocalProjectShareConfirmationSheet(
            m_store.documentTitle(), m_store.editGate().cloudAccessPolicy(), [flow] { flow->confirmMoveToCloud(); },
            toIdle);
    case Kind::signingIn:
        return new LocalProjectShareProgressSheet(QStringLiteral("Finish Cloud Setup"),
            QStringLiteral(
                "Complete Cloud setup. Zavovoz will continue sharing this project when your account is ready."),
            false, toIdle);
    case Kind::uploading:
        return new LocalProjectShareProgressSheet(
            QStringLiteral("Share Project"), QStringLiteral("Moving project to Cloud..."), true, std::nullopt);
    case Kind::readyToInvite:
        return m_makeInviteView ? m_makeInviteView(m_store, toIdle) : new CloudProjectShareView(m_store, toIdle);
    case Kind::failed:
        return new LocalProjectShareFailureSheet(state.message, toIdle);
    }
    return nullptr;
}

} // namespace zavovoz
