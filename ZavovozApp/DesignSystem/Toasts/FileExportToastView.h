#pragma once
// The export toast: a spinner while exporting, then a green check mark, the message, and the
// reveal button once the file is written; at most 560 points wide, "file-export-toast".
// New content of the same export updates the toast in place. Owned by its Qt parent; main thread.

#include <QString>
#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetLabel;

class FileExportToastView : public QWidget {
    Q_OBJECT
public:
    // What the toast shows of one export.
    struct Content {
        QString message;
        bool exported = false; // the check mark in place of the spinner
        bool canReveal = false; // the reveal button

        friend bool operator==(const Content&, const Content&) = default;
    };

    FileExportToastView(const Content& content, std::function<void()> revealAction, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    void setContent(const Content& content);
    SheetLabel* messageLabel() const { return m_message; }
    // Present only while the content can be revealed.
    SheetButton* revealButton() const { return m_reveal; }
    QWidget* icon() const { return m_icon; }

private:
    void rebuild();

    Content m_content;
    std::function<void()> m_revealAction;
    QHBoxLayout* m_row;
    QWidget* m_icon = nullptr;
    SheetLabel* m_message = nullptr;
    SheetButton* m_reveal = nullptr;
};

} // namespace zavovoz
