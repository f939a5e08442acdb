#include "StartScreen/StartScreenImportProgressOverlay.h"

#include "DesignSystem/SheetButton.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "StartScreen/ImportProgressContent.h"
#include "StartScreen/StartScreenTheme.h"
#include "Store/Core/DocumentCreation.h"
#include "Store/Core/DocumentOpening.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/ProjectLibraryModel.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

StartScreenImportProgressOverlay::StartScreenImportProgressOverlay(
    const ProjectImportProgress& progress, QWidget* parent, std::function<void()> cancelAction)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("start-screen-import-progress-overlay"));
    // The panel: the content padded 24, 420 wide.
    auto* padded = new QWidget;
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(24, 24, 24, 24);
    m_content = new ImportProgressContent(progress, padded);
    paddedLayout->addWidget(m_content);
    if (cancelAction) {
        auto* footer = new QHBoxLayout;
        footer->setContentsMargins(0, 16, 0, 0);
        footer->addStretch(1);
        m_cancel = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"), padded);
        m_cancel->setObjectName(QStringLiteral("start-screen-import-cancel"));
        m_cancel->setRole(SheetButtonRole::cancel);
        connect(m_cancel, &SheetButton::clicked, this, [cancelAction] { cancelAction(); });
        footer->addWidget(m_cancel);
        paddedLayout->addLayout(footer);
        // Escape is the Cancel while it can be pressed, whatever has the keyboard in the window.
        qApp->installEventFilter(this);
    }
    m_panel = new SheetPanelChrome(background, 8, border, padded, this);
    m_panel->setObjectName(QStringLiteral("start-screen-import-progress-panel"));
    m_panel->setFixedWidth(420);
    m_panel->installEventFilter(this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_panel, 0, 0, Qt::AlignCenter);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    setProgress(progress);
}

void StartScreenImportProgressOverlay::setProgress(const ProjectImportProgress& progress)
{
    m_content->setProgress(progress);
    m_leavesScreenUsable = progress.waitsForHeldFile;
    if (m_cancel) {
        // Only a file import that says how far it is can be stopped, and the wait for a hold.
        m_cancel->setVisible(progress.progress.has_value() || progress.waitsForHeldFile);
        m_cancel->setEnabled(progress.canCancel);
    }
    updateMask();
    update();
}

void StartScreenImportProgressOverlay::cancelShownProgress(SpreadsheetStore& store)
{
    const std::optional<ProjectImportProgress>& shown = store.projectLibrary().projectImportProgress();
    if (shown && shown->waitsForHeldFile)
        store.opening().cancelHeldFileWait();
    else
        store.creation().cancelImport();
}

void StartScreenImportProgressOverlay::updateMask()
{
    if (m_leavesScreenUsable)
        setMask(QRegion(m_panel->geometry()));
    else
        clearMask();
}

void StartScreenImportProgressOverlay::paintEvent(QPaintEvent*)
{
    if (m_leavesScreenUsable)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.22 * 255)));
}

void StartScreenImportProgressOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

bool StartScreenImportProgressOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    if (m_cancel && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && m_cancel->isVisible() && m_cancel->isEnabled()) {
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target->window() == window()) {
            m_cancel->click();
            return true;
        }
    }
    // The panel settles its place in the layout after the overlay's own resize.
    if (watched == m_panel && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        updateMask();
    return QWidget::eventFilter(watched, event);
}

} // namespace zavovoz
