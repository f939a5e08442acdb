#pragma once
// The 36-point tile of one attachment in the file picker: an image attachment whose address
// parses is read once within limits (http and https through the bounded exchange, a file:
// address from disk with a size cap) off the main thread, with a small spinner meanwhile, and
// drawn filling the tile with its aspect kept, the excess clipped to the rounded tile. Any
// other attachment, and an image that cannot be read or decoded, shows its kind's icon ("photo"
// or "doc"). The read is cancelled when the tile goes. Owned by its row; main thread.

#include "Model/FileAttachment.h"

#include <QImage>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

namespace zavovoz {

class SheetProgressSpinner;

class AttachmentThumbnail : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileSize = 36;
    // The most bytes of one image read for its tile, and the longest the whole read may take.
    static constexpr qint64 imageByteLimit = 32 * 1024 * 1024;
    static constexpr qint64 readMilliseconds = 60'000;

    explicit AttachmentThumbnail(const FileAttachment& attachment, QWidget* parent = nullptr);
    ~AttachmentThumbnail() override;

    enum class Phase { icon, loading, loaded };
    Phase phase() const { return m_phase; }

    // The address an image attachment's tile reads; none when it is no image or its address
    // does not parse.
    static std::optional<QUrl> imageAddress(const FileAttachment& attachment);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void startRead(const QUrl& url);

    bool m_isImage = false;
    Phase m_phase = Phase::icon;
    QImage m_image;
    SheetProgressSpinner* m_spinner = nullptr;
    // Looked at by the read on its worker thread.
    std::shared_ptr<std::atomic_bool> m_cancelled = std::make_shared<std::atomic_bool>(false);
};

} // namespace zavovoz
