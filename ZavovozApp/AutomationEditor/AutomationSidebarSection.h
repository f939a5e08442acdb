#pragma once
// A titled section of the automation editor's sidebar: the title, an optional help sentence
// under it, an optional divider above, and the caller's content. Owned by its Qt parent;
// main thread.

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zavovoz {

class SheetLabel;

class AutomationSidebarSection : public QWidget {
    Q_OBJECT
public:
    // `content` becomes a child of the section.
    AutomationSidebarSection(const QString& title, const std::optional<QString>& helpText, bool showsTopDivider,
        QWidget* content, QWidget* parent = nullptr);

    SheetLabel* titleLabel() const { return m_title; }
    SheetLabel* helpLabel() const { return m_help; } // null without help text

private:
    SheetLabel* m_title;
    SheetLabel* m_help = nullptr;
};

// The bottom area of the sidebar, its content inset like a section's.
class AutomationSidebarFooter : public QWidget {
    Q_OBJECT
public:
    AutomationSidebarFooter(QWidget* content, QWidget* parent = nullptr);
};

} // namespace zavovoz
