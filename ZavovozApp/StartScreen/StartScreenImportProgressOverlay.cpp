#include "StartScreen/StartScreenImportProgressOverlay.h"

#include "DesignSystem/Surfaces/SheetPanelChrome.h"
#include "StartScreen/ImportProgressContent.h"
#include "StartScreen/StartScreenTheme.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

StartScreenImportProgressOverlay::StartScreenImportProgressOverlay(
    const ProjectImportProgress& progress, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("start-screen-import-progress-overlay"));
    // The panel: the content padded 24, 420 wide.
    auto* padded = new QWidget;
    auto* paddedLayout = new QVBoxLayout(padded);
    paddedLayout->setContentsMargins(24, 24, 24, 24);
    m_content = new ImportProgressContent(progress, padded);
    paddedLayout->addWidget(m_content);
    auto* panel = new SheetPanelChrome(background, 8, border, padded, this);
    panel->setObjectName(QStringLiteral("start-screen-import-progress-panel"));
    panel->setFixedWidth(420);
    auto* layout = new QGridLayout(this);
    layout->addWidget(panel, 0, 0, Qt::AlignCenter);
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

void StartScreenImportProgressOverlay::setProgress(const ProjectImportProgress& progress)
{
    m_content->setProgress(progress);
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
