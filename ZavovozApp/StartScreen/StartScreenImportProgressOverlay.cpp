#include "StartScreen/StartScreenImportProgressOverlay.h"

#include "DesignSystem/SheetButton.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "StartScreen/ImportProgressContent.h"
#include "StartScreen/StartScreenTheme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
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
    }
    auto* panel = new SheetPanelChrome(background, 8, border, padded, this);
    panel->setObjectName(QStringLiteral("start-screen-import-progress-panel"));
    panel->setFixedWidth(420);
    auto* layout = new QGridLayout(this);
    layout->addWidget(panel, 0, 0, Qt::AlignCenter);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    setProgress(progress);
}

void StartScreenImportProgressOverlay::setProgress(const ProjectImportProgress& progress)
{
    m_content->setProgress(progress);
    if (m_cancel) {
        // Only a file import that says how far it is can be stopped.
        m_cancel->setVisible(progress.progress.has_value());
        m_cancel->setEnabled(progress.canCancel);
    }
}

void StartScreenImportProgressOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.22 * 255)));
}

bool StartScreenImportProgressOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace zavovoz
