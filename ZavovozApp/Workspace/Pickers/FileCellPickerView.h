#pragma once
// The popover of one file cell: the cell's attachments with a thumbnail, name and size and a
// remove button each, "Add files…" (the window's file panel, limited to the field's types)
// and files dropped onto it. Every batch and removal goes through the store at once and the
// list is read back from the store afterwards; there is no confirm. The cell is the table's.
// Owned by the popover that hosts it; main thread.

#include "Model/FileAttachment.h"
#include "Store/Context/TableCell.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;
class QScrollArea;
class QVBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetLabel;
class SpreadsheetStore;

class FileCellPickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pickerWidth = 320;
    static constexpr int listHeight = 260;

    FileCellPickerView(
        SpreadsheetStore& store, const TableCell& cell, std::function<void()> onChange, QWidget* parent = nullptr);
    ~FileCellPickerView() override;

    const QList<FileAttachment>& attachments() const { return m_attachments; }
    bool isUploading() const { return m_uploads > 0; }
    bool isTargetedForDrop() const { return m_isTargetedForDrop; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    SheetButton* addButton() const { return m_add; }
    // The remove button of the attachment's row; null when it has none.
    SheetButton* removeButton(const QUuid& attachmentID) const;

    // Hands local files to the store as one batch.
    void addFiles(const QStringList& paths);
    void removeAttachment(const FileAttachment& attachment);
    void openFilePanel();
    // The local files a drop carries; none when it carries no file.
    static QStringList droppedFiles(const QMimeData* data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QWidget* makeList();
    void reload();
    void rebuildList();
    void setTargetedForDrop(bool targeted);

    SpreadsheetStore& m_store;
    TableCell m_cell;
    std::function<void()> m_onChange;
    QList<FileAttachment> m_attachments;
    int m_uploads = 0;
    bool m_isTargetedForDrop = false;
    std::optional<QString> m_errorMessage;
    QWidget* m_spinner = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_emptyBox = nullptr;
    SheetLabel* m_empty = nullptr;
    SheetLabel* m_error = nullptr;
    SheetButton* m_add = nullptr;
    // The store's answers come back only while this view lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavovoz
