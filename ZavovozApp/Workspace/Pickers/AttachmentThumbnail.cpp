#include "Workspace/Pickers/AttachmentThumbnail.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SymbolTable.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "Support/BoundedHTTPExchange.h"
#include "Support/PoolTask.h"

#include <QFile>
#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

#include <algorithm>

namespace zavovoz {

namespace {

constexpr qreal cornerRadius = 6;
// A peer that sends nothing for this long is not coming back with the picture.
constexpr qint64 silenceMilliseconds = 20'000;
// File stores answer a download address with a redirect to where the bytes are.
constexpr int redirectLimit = 3;
// What is kept of a decoded picture: enough to cover the tile on a screen of three device
// pixels a point, so a photo of many megapixels is not held nor scaled on every paint.
constexpr int keptPixels = AttachmentThumbnail::tileSize * 3;

std::optional<QByteArray> readLocal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > AttachmentThumbnail::imageByteLimit)
        return std::nullopt;
    QByteArray bytes = file.read(AttachmentThumbnail::imageByteLimit + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > AttachmentThumbnail::imageByteLimit)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> readRemote(QUrl url, const std::shared_ptr<std::atomic_bool>& cancelled)
{
    // One deadline over every hop, so redirects cannot stretch the read.
    const qint64 endsAt = BoundedHTTPExchange::steadyMilliseconds() + AttachmentThumbnail::readMilliseconds;
    for (int hop = 0; hop <= redirectLimit; ++hop) {
        BoundedHTTPLimits limits;
        limits.answerBytes = AttachmentThumbnail::imageByteLimit;
        limits.totalMilliseconds = std::max<qint64>(0, endsAt - BoundedHTTPExchange::steadyMilliseconds());
        limits.silenceMilliseconds = silenceMilliseconds;
        limits.cancelled = [cancelled] { return cancelled->load(); };
        BoundedHTTPRequest request;
        request.url = url;
        const BoundedHTTPAnswer answer = BoundedHTTPExchange::run(std::move(request), std::move(limits));
        if (const std::optional<QUrl> next = answer.redirectTarget(url)) {
            url = *next;
            continue;
        }
        if (answer.end != BoundedHTTPAnswer::End::answered || answer.status < 200 || answer.status > 299)
            return std::nullopt;
        return answer.body;
    }
    return std::nullopt;
}

// Runs on a worker thread: the picture at `url`, shrunk to what the tile can show, or none.
std::optional<QImage> readImage(const QUrl& url, const std::shared_ptr<std::atomic_bool>& cancelled)
{
    const QString scheme = url.scheme().toLower();
    std::optional<QByteArray> bytes;
    if (url.isLocalFile())
        bytes = readLocal(url.toLocalFile());
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        bytes = readRemote(url, cancelled);
    if (!bytes || cancelled->load())
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(*bytes) || image.isNull())
        return std::nullopt;
    if (image.width() > keptPixels && image.height() > keptPixels)
        image = image.scaled(keptPixels, keptPixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}

} // namespace

AttachmentThumbnail::AttachmentThumbnail(const FileAttachment& attachment, QWidget* parent)
    : QWidget(parent)
    , m_isImage(attachment.isImage())
{
    setFixedSize(tileSize, tileSize);
    Appearance::repaintOnChange(this);
    m_spinner = new SheetProgressSpinner(this);
    m_spinner->move((tileSize - m_spinner->width()) / 2, (tileSize - m_spinner->height()) / 2);
    m_spinner->hide();
    if (const std::optional<QUrl> url = imageAddress(attachment))
        startRead(*url);
}

AttachmentThumbnail::~AttachmentThumbnail() { m_cancelled->store(true); }

std::optional<QUrl> AttachmentThumbnail::imageAddress(const FileAttachment& attachment)
{
    if (!attachment.isImage())
        return std::nullopt;
    const QUrl url(attachment.url, QUrl::StrictMode);
    if (attachment.url.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

void AttachmentThumbnail::startRead(const QUrl& url)
{
    m_phase = Phase::loading;
    m_spinner->show();
    // The watcher is the tile's child: an answer that comes after the tile has gone reaches
    // nothing, and the read sees the cancel within a fraction of a second.
    auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        std::optional<QImage> image;
        try {
            image = watcher->future().result();
        } catch (...) {
            image.reset();
        }
        m_spinner->hide();
        m_phase = image ? Phase::loaded : Phase::icon;
        m_image = image.value_or(QImage());
        update();
    });
    watcher->setFuture(PoolTask::run(
        *QThreadPool::globalInstance(), [url, cancelled = m_cancelled] { return readImage(url, cancelled); }));
}

void AttachmentThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(rect());
    QPainterPath shape;
    shape.addRoundedRect(tile, cornerRadius, cornerRadius);
    painter.fillPath(shape, DesignTokens::appBackground.resolved());
    switch (m_phase) {
    case Phase::loading:
        return; // the spinner shows
    case Phase::loaded: {
        painter.setClipPath(shape);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QRectF target(QPointF(), QSizeF(m_image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding));
        target.moveCenter(tile.center());
        painter.drawImage(target, m_image);
        return;
    }
    case Phase::icon:
        SymbolTable::paint(painter, tile, m_isImage ? u"photo" : u"doc", DesignTokens::textTertiary.resolved(), 15);
        return;
    }
}

} // namespace zavovoz
