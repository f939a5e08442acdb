#include "Toasts/SheetToastStack.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/EasedProgress.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/FileExportToastView.h"
#include "DesignSystem/Toasts/SheetToastView.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Models/CloudSessionModel.h"
#include "Store/Models/StoreToasts.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <algorithm>
#include <cmath>

namespace zavovoz {

namespace {
constexpr int bottomPadding = 32;
constexpr int spacing = 8;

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
// As wide as its message on one line needs, up to the toast's own limit and the host's width;
// a longer message wraps.
QSize toastSize(QWidget* toast, int available)
{
    const SheetLabel* label = nullptr;
    if (const auto* cloud = qobject_cast<const SheetToastView*>(toast))
        label = cloud->messageLabel();
    else if (const auto* exported = qobject_cast<const FileExportToastView*>(toast))
        label = exported->messageLabel();
    const QSize hint = toast->sizeHint();
    if (!label)
        return hint.boundedTo(QSize(available, hint.height()));
    // The room around the message stays as the toast's own layout gives it.
    const QSize around = hint - label->sizeHint().boundedTo(label->maximumSize());
    const int line = int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text()))) + 1;
    const int width = std::min({ around.width() + line, toast->maximumWidth(), available });
    const int messageWidth = std::max(1, width - around.width());
    const int messageHeight = std::min(label->heightForWidth(messageWidth), label->maximumHeight());
    return { width, around.height() + messageHeight };
}

} // namespace

SheetToastStack::SheetToastStack(CloudSessionModel& session, StoreToasts& toasts, QWidget* host)
    : QWidget(host)
    , m_session(session)
    , m_toasts(toasts)
    , m_revealer(openContainingFolder)
{
    host->installEventFilter(this);
    connect(&session, &CloudSessionModel::cloudToastChanged, this, &SheetToastStack::refresh);
    connect(&toasts, &StoreToasts::fileExportStatusChanged, this, &SheetToastStack::refresh);
    refresh();
}

SheetToastStack* SheetToastStack::stack(SpreadsheetStore& store, QWidget* host)
{
    return new SheetToastStack(store.cloudSession(), store.toasts(), host);
}

QList<SheetToastStack::ToastMotion> SheetToastStack::motions() const
{
    QList<ToastMotion> motions;
    for (const Entry& entry : m_entries) {
        if (entry.toast)
            motions.append({ entry.toast, entry.progress, entry.leaving });
    }
    return motions;
}

bool SheetToastStack::event(QEvent* event)
{
    // A toast whose content changed (an export that finished) asks for room again.
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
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
    if (m_cloud && (!toast || m_cloudShown != *toast)) {
        leave(m_cloud);
        m_cloud.clear();
    }
    if (toast && !m_cloud) {
        m_cloud = new SheetToastView(toast->message, toneOf(toast->tone), this);
        m_cloudShown = *toast;
        enter(m_cloud, true);
    }
    const auto& status = m_toasts.fileExportStatus();
    if (m_export && (!status || m_exportShown != status->id)) {
        leave(m_export);
        m_export.clear();
    }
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
        enter(m_export, false);
    }
    place();
}

void SheetToastStack::enter(QWidget* toast, bool isCloud)
{
    auto* progress = new EasedProgress(DesignTokens::panelAnimation, toast);
    connect(progress, &EasedProgress::progressChanged, this, &SheetToastStack::follow);
    const auto after = std::find_if(
        m_entries.begin(), m_entries.end(), [isCloud](const Entry& entry) { return isCloud && !entry.isCloud; });
    m_entries.insert(after, Entry { toast, progress, isCloud });
    toast->show();
    follow(0);
    progress->setOn(true);
}

void SheetToastStack::leave(QWidget* toast)
{
    for (Entry& entry : m_entries) {
        if (entry.toast != toast)
            continue;
        entry.leaving = true;
        // A control that is on its way out takes no more clicks.
        toast->setAttribute(Qt::WA_TransparentForMouseEvents);
        entry.progress->setOn(false);
        if (!entry.progress->isRunning())
            follow(0);
        return;
    }
}

void SheetToastStack::follow(qreal)
{
    // A toast that has sunk out of sight is gone.
    for (qsizetype index = m_entries.size() - 1; index >= 0; --index) {
        const Entry& entry = m_entries.at(index);
        if (!entry.toast || (entry.leaving && entry.progress->progress() <= 0)) {
            if (entry.toast)
                entry.toast->deleteLater();
            m_entries.removeAt(index);
        }
    }
    for (const Entry& entry : std::as_const(m_entries)) {
        const qreal shown = entry.progress->progress();
        if (shown >= 1) {
            entry.toast->setGraphicsEffect(nullptr);
            continue;
        }
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(entry.toast->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(entry.toast);
            entry.toast->setGraphicsEffect(effect);
        }
        effect->setOpacity(shown);
    }
    place();
}

void SheetToastStack::place()
{
    if (!parentWidget())
        return;
    setVisible(!m_entries.isEmpty());
    if (m_entries.isEmpty())
        return;
    const QWidget* host = parentWidget();
    int width = 0;
    int height = 0;
    QList<QSize> sizes;
    for (const Entry& entry : std::as_const(m_entries)) {
        const QSize size = toastSize(entry.toast, host->width());
        sizes.append(size);
        width = std::max(width, size.width());
        height += size.height();
    }
    height += spacing * int(m_entries.size() - 1);
    // The stack reaches down to the host's edge, which a toast rises from and sinks back to; only
    // the toasts themselves take clicks.
    const int top = host->height() - bottomPadding - height;
    setGeometry((host->width() - width) / 2, top, width, host->height() - top);
    QRegion shown;
    int y = 0;
    for (qsizetype index = 0; index < m_entries.size(); ++index) {
        const Entry& entry = m_entries.at(index);
        const QSize size = sizes.at(index);
        const qreal away = 1.0 - entry.progress->progress();
        const int offset = qRound(away * (this->height() - y));
        const QRect rect((width - size.width()) / 2, y + offset, size.width(), size.height());
        entry.toast->setGeometry(rect);
        shown += rect;
        y += size.height() + spacing;
    }
    setMask(shown.isEmpty() ? QRegion(0, 0, 1, 1) : shown);
    raise();
}

} // namespace zavovoz
