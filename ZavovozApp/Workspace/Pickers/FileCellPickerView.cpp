#include "Workspace/Pickers/FileCellPickerView.h"

#include "Cloud/ZavovozCloudClientError.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/ScrollingColumn.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Store/Editing/StoreAttachments.h"
#include "Store/Services/FilePanels.h"
#include "Workspace/Pickers/AttachmentThumbnail.h"
#include "Workspace/Pickers/SelectOptionPopoverFit.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

constexpr ColorToken systemRed = ColorToken::pair(0xFF3B30, 0xFF453A);
constexpr int thumbnailSize = AttachmentThumbnail::tileSize;

} // namespace

FileCellPickerView::FileCellPickerView(
    SpreadsheetStore& store, const TableCell& cell, std::function<void()> onChange, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_cell(cell)
    , m_onChange(std::move(onChange))
    , m_attachments(store.editing().attachments(cell))
{
    setObjectName(QStringLiteral("file-cell-picker"));
    setFixedWidth(pickerWidth);
    setAcceptDrops(true);
    Appearance::repaintOnChange(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->addWidget(new SheetLabel(QStringLiteral("Files"), DesignTokens::headlineFont, DesignTokens::textPrimary));
    header->addStretch();
    m_spinner = new SheetProgressSpinner(this);
    m_spinner->setObjectName(QStringLiteral("file-cell-picker-progress"));
    m_spinner->hide();
    header->addWidget(m_spinner);
    layout->addLayout(header);
    layout->addWidget(new HairlineDivider(this));

    layout->addWidget(makeList());

    m_emptyBox = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(m_emptyBox);
    emptyLayout->setContentsMargins(16, 24, 16, 24);
    m_empty = new SheetLabel(QString(), DesignTokens::bodyFont, DesignTokens::textTertiary, m_emptyBox);
    m_empty->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_empty);
    layout->addWidget(m_emptyBox);

    m_error = new SheetLabel(QString(), DesignTokens::captionFont, systemRed, this);
    m_error->setObjectName(QStringLiteral("file-cell-picker-error"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 8, 16, 0);
    m_error->hide();
    layout->addWidget(m_error);
    layout->addWidget(new HairlineDivider(this));

    m_add = new SheetButton(SheetButtonVariant::ghost, QStringLiteral("Add files…"), this);
    m_add->setObjectName(QStringLiteral("file-cell-picker-add"));
    m_add->setSymbol(QStringLiteral("paperclip"));
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(8, 8, 8, 8);
    addRow->addWidget(m_add);
    layout->addLayout(addRow);
    connect(m_add, &QAbstractButton::clicked, this, &FileCellPickerView::openFilePanel);

    rebuildList();
}

// The rows of the attachments, scrolling past the list's height.
QWidget* FileCellPickerView::makeList()
{
    m_scroll = new QScrollArea(this);
    m_rows = ScrollingColumn::install(*m_scroll, QMargins(), 0);
    return m_scroll;
}

FileCellPickerView::~FileCellPickerView() { *m_alive = false; }

SheetButton* FileCellPickerView::removeButton(const QUuid& attachmentID) const
{
    return findChild<SheetButton*>(
        QStringLiteral("file-cell-picker-remove-") + attachmentID.toString(QUuid::WithoutBraces));
}

void FileCellPickerView::rebuildList()
{
    // A row goes after the click of its own remove button has returned.
    LayoutClearing::clear(*m_rows);
    for (qsizetype i = 0; i < m_attachments.size(); ++i) {
        const FileAttachment attachment = m_attachments.at(i);
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(16, 8, 16, 8);
        line->setSpacing(8);
        auto* thumbnail = new AttachmentThumbnail(attachment, row);
        thumbnail->setObjectName(
            QStringLiteral("file-cell-picker-thumbnail-") + attachment.id.toString(QUuid::WithoutBraces));
        line->addWidget(thumbnail);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new SheetLabel(QString(), DesignTokens::bodyFont, DesignTokens::textPrimary, row);
        // Shortened in the middle, so the start and the extension stay in view.
        const int room = pickerWidth - 16 - 16 - thumbnailSize - 8 - 8 - 8 - 24;
        name->setText(
            QFontMetrics(DesignTokens::bodyFont.font()).elidedText(attachment.filename, Qt::ElideMiddle, room));
        name->setToolTip(attachment.filename);
        texts->addWidget(name);
        texts->addWidget(new SheetLabel(
            cloud::cloudByteCountText(attachment.size), DesignTokens::captionFont, DesignTokens::textTertiary, row));
        line->addLayout(texts, 1);
        line->addSpacing(8);
        SheetButton* remove
            = SheetButton::inputAccessory(QStringLiteral("xmark.circle.fill"), QStringLiteral("Remove file"), row);
        remove->setObjectName(
            QStringLiteral("file-cell-picker-remove-") + attachment.id.toString(QUuid::WithoutBraces));
        remove->setToolTip(QStringLiteral("Remove file"));
        connect(remove, &QAbstractButton::clicked, this, [this, attachment] { removeAttachment(attachment); });
        line->addWidget(remove);
        // Rows made while the picker is shown count in the layout only once shown.
        m_rows->addWidget(row);
        row->show();
        if (i + 1 < m_attachments.size()) {
            auto* divider = new HairlineDivider;
            m_rows->addWidget(divider);
            divider->show();
        }
    }
    m_rows->addStretch();
    const bool empty = m_attachments.isEmpty();
    m_scroll->setVisible(!empty);
    if (!empty)
        m_scroll->setFixedHeight(std::min(listHeight, m_rows->sizeHint().height()));
    m_emptyBox->setVisible(empty);
    m_empty->setText(m_isTargetedForDrop ? QStringLiteral("Drop files to attach")
                                         : QStringLiteral("No files yet. Add or drop files here."));
    m_error->setVisible(m_errorMessage.has_value());
    m_error->setText(m_errorMessage.value_or(QString()));
    m_spinner->setVisible(isUploading());
    m_add->setEnabled(!isUploading());
    adjustSize();
    fitHostingPopover(this);
}

void FileCellPickerView::reload()
{
    m_attachments = m_store.editing().attachments(m_cell);
    rebuildList();
    if (m_onChange)
        m_onChange();
}

void FileCellPickerView::addFiles(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    ++m_uploads;
    m_errorMessage.reset();
    rebuildList();
    std::weak_ptr<bool> alive = m_alive;
    m_store.fileAttachments().attachFiles(paths, m_cell, [this, alive](std::optional<QString> message) {
        if (alive.expired())
            return;
        m_uploads = std::max(0, m_uploads - 1);
        m_errorMessage = std::move(message);
        reload();
    });
}

void FileCellPickerView::removeAttachment(const FileAttachment& attachment)
{
    m_store.fileAttachments().removeAttachment(attachment.id, m_cell);
    reload();
}

void FileCellPickerView::openFilePanel()
{
    const std::optional<FileFieldOptions> options = m_store.editing().fileFieldOptions(m_cell.column);
    const QList<QUrl> chosen = m_store.filePanels().chooseFilesToAttach(
        StoreAttachments::allowedMimeTypes(options ? options->allowedContentTypes : std::nullopt));
    QStringList paths;
    for (const QUrl& url : chosen) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    addFiles(paths);
}

QStringList FileCellPickerView::droppedFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void FileCellPickerView::setTargetedForDrop(bool targeted)
{
    if (m_isTargetedForDrop == targeted)
        return;
    m_isTargetedForDrop = targeted;
    rebuildList();
    update();
}

void FileCellPickerView::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedFiles(event->mimeData()).isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    setTargetedForDrop(true);
}

void FileCellPickerView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    setTargetedForDrop(false);
}

void FileCellPickerView::dropEvent(QDropEvent* event)
{
    setTargetedForDrop(false);
    const QStringList paths = droppedFiles(event->mimeData());
    if (paths.isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    addFiles(paths);
}

void FileCellPickerView::paintEvent(QPaintEvent*)
{
    if (!m_isTargetedForDrop)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor edge = DesignTokens::textPrimary.resolved();
    edge.setAlphaF(0.4);
    painter.setPen(QPen(edge, 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

} // namespace zavovoz
