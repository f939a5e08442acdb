/*
 * Puts the title control over the workspace and wires it to the store both ways: the control's
 * callbacks close or rename the project, and four change signals push documentTitle() back into
 * the control. An event filter on the workspace reruns place() to hold position and stacking.
 */
#include "Workspace/Title/ProjectTitleOverlay.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Structure/TableNaming.h"
#include "Workspace/Title/ProjectToolbarTitleControl.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace zavovoz {

ProjectTitleOverlay::ProjectTitleOverlay(SpreadsheetStore& store, QWidget& workspace)
    : QWidget(&workspace)
{
    setObjectName(QStringLiteral("project-title-overlay"));
    // The control keeps these callbacks as plain functions, which no Qt connection cuts off when
    // the store goes, so each checks the guarded pointer first.
    QPointer<SpreadsheetStore> guarded(&store);
    m_control = new ProjectToolbarTitleControl(
        store.documentTitle(),
        [guarded] {
            if (guarded)
                guarded->closeActiveDocument();
        },
        [guarded](const QString& name) {
            if (guarded)
                guarded->tables().renameProject(name);
        },
        this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_control);
    // No outer layout sizes the overlay, so its own layout holds it at the control's size hint and
    // it follows the title's width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto showTitle = [this, guarded] {
        if (guarded)
            m_control->setTitle(guarded->documentTitle());
    };
    connect(&store, &SpreadsheetStore::workbookChanged, this, showTitle);
    connect(&store, &SpreadsheetStore::fileURLChanged, this, showTitle);
    connect(&store, &SpreadsheetStore::hasActiveDocumentChanged, this, showTitle);
    connect(&store.cloudSession(), &CloudSessionModel::activeZavovozCloudProjectChanged, this, showTitle);
    workspace.installEventFilter(this);
    place();
}

bool ProjectTitleOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // A new child is stacked above its older siblings, so ChildAdded has to raise the overlay
    // again.
    if (watched == parent()
        && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded
            || event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}

void ProjectTitleOverlay::place()
{
    move(offset);
    raise();
}

} // namespace zavovoz
