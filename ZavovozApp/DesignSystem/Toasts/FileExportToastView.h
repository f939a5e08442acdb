#pragma once
// The export toast: a spinner while exporting, then a green check mark, the message, and the
// reveal button once the file is written; at most 560 points wide, "file-export-toast".
// A new status of the same export updates the toast in place. Owned by its Qt parent; main thread.

#include "Store/Models/FileExportStatus.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetLabel;

class FileExportToastView : public QWidget {
    Q_OBJECT
public:
    FileExportToastView(const FileExportStatus& status, std::function<void()> revealAction, QWidget* parent = nullptr);

    const FileExportStatus& status() const { return m_status; }
    void setStatus(const FileExportStatus& status);
    static QString messageText(const FileExportStatus& status);
    SheetLabel* messageLabel() const { return m_message; }
    // Present only while the status can be revealed.
    SheetButton* revealButton() const { return m_reveal; }
    QWidget* icon() const { return m_icon; }

private:
    void rebuild();

    FileExportStatus m_status;
    std::function<void()> m_revealAction;
    QHBoxLayout* m_row;
    QWidget* m_icon = nullptr;
    SheetLabel* m_message = nullptr;
    SheetButton* m_reveal = nullptr;
};

} // namespace zavovoz
