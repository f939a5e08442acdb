#include "Toasts/SheetToastStack.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Toasts/FileExportToastView.h"
#include "DesignSystem/Toasts/SheetToastView.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace zavovoz {

namespace {
constexpr int bottomPadding = 32;

void openContainingFolder(const QUrl& file)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
}

SheetToastView::Tone toneOf(ZavovozCloudToast::Tone tone)
{
    switch (tone) {
    case ZavovozCloudToast::Tone::progress:
        return SheetToastView::Tone::progress;
    case ZavovozCloudToast::Tone::success:
        return SheetToastView::Tone::success;
    case ZavovozCloudToast::Tone::info:
        break;
    }
    return SheetToastView::Tone::info;
}

FileExportToastView::Content contentOf(const FileExportStatus& status)
{
    const bool exported = status.phase == FileExportStatus::Phase::exported;
    return { exported ? QStringLiteral("Exported ") + status.fileName
                      : QStringLiteral("Exporting ") + status.fileName + QStringLiteral("..."),
        exported, status.canReveal() };
}
} // namespace

SheetToastStack::SheetToastStack(CloudSessionModel& session, StoreToasts& toasts, QWidget* host)
    : QWidget(host)
    , m_session(session)
    , m_toasts(toasts)
    , m_layout(new QVBoxLayout(this))
    , m_revealer(openContainingFolder)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    host->installEventFilter(this);
    connect(&session, &CloudSessionModel::cloudToastChanged, this, &SheetToastStack::refresh);
    connect(&toasts, &StoreToasts::fileExportStatusChanged, this, &SheetToastStack::refresh);
    refresh();
}

SheetToastStack* SheetToastStack::stack(SpreadsheetStore& store, QWidget* host)
{
    return new SheetToastStack(store.cloudSession(), store.toasts(), host);
}

bool SheetToastStack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SheetToastStack::refresh()
{
    const auto& toast = m_session.cloudToast();
    if (m_cloud && (!toast || m_cloudShown != *toast))
        delete m_cloud;
    if (toast && !m_cloud) {
        m_cloud = new SheetToastView(toast->message, toneOf(toast->tone), this);
        m_cloudShown = *toast;
        m_layout->insertWidget(0, m_cloud, 0, Qt::AlignHCenter);
        m_cloud->show();
        fadeIn(m_cloud);
    }
    const auto& status = m_toasts.fileExportStatus();
    if (m_export && (!status || m_exportShown != status->id))
        delete m_export;
    if (status && m_export) {
        m_export->setContent(contentOf(*status));
    } else if (status) {
        m_exportShown = status->id;
        m_export = new FileExportToastView(
            contentOf(*status),
            [this, id = status->id] {
                if (const auto file = m_toasts.exportedFileToReveal(id); file && m_revealer)
                    m_revealer(*file);
            },
            this);
        m_layout->addWidget(m_export, 0, Qt::AlignHCenter);
        m_export->show();
        fadeIn(m_export);
    }
    setVisible(m_cloud || m_export);
    place();
}

void SheetToastStack::place()
{
    if (!parentWidget() || isHidden())
        return;
    m_layout->invalidate();
    m_layout->activate();
    const QWidget* host = parentWidget();
    const QSize size = sizeHint().boundedTo(host->size());
    setGeometry((host->width() - size.width()) / 2, host->height() - bottomPadding - size.height(), size.width(),
        size.height());
    raise();
}

void SheetToastStack::fadeIn(QWidget* toast)
{
    auto* effect = new QGraphicsOpacityEffect(toast);
    effect->setOpacity(0);
    toast->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(DesignTokens::panelAnimation.milliseconds);
    animation->setEasingCurve(DesignTokens::panelAnimation.easing());
    animation->setEndValue(1.0);
    // The effect goes once the toast is opaque, so it draws as any other widget.
    // Queued: removing the effect deletes the animation that reports the end.
    connect(
        animation, &QPropertyAnimation::finished, toast, [toast] { toast->setGraphicsEffect(nullptr); },
        Qt::QueuedConnection);
    animation->start();
}

} // namespace zavovoz
