#pragma once
// The project title control of the workspace: an icon-only back button that leaves the
// project, and the project's name as an in-place field that renames it when editing ends
// (Return, Tab or focus moving away). The back button ends any editing in the window first,
// so an open title edit commits, and leaves on the next main-thread turn.
// Owned by their Qt parent; main thread.

#include <QLineEdit>
#include <QWidget>
#include <functional>

namespace zavovoz {

class HoverAnimation;
class SheetButton;

class ToolbarBackButton : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarBackButton(std::function<void()> action, QWidget* parent = nullptr);
    SheetButton* button() const { return m_button; }

private:
    SheetButton* m_button;
};

class ToolbarTitleField : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumFieldWidth = 60;
    static constexpr int maximumFieldWidth = 280;
    static constexpr int horizontalPadding = 12;
    static constexpr int height = 28;

    ToolbarTitleField(const QString& title, std::function<void(const QString&)> commit, QWidget* parent = nullptr);

    // The project's title changed elsewhere: shown unless an edit is in progress.
    void setTitle(const QString& title);
    const QString& title() const { return m_title; }
    bool isEditing() const { return m_isEditing; }
    bool isHovered() const { return m_isHovered; }
    QLineEdit* textField() const { return m_field; }
    // min(280, max(60, the width of the draft, or "Untitled" when empty, + 4)).
    int fieldWidth() const;
    // Editing ended: the trimmed draft is committed; an empty one restores the title.
    void commitDraft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateWidth();

    QString m_title;
    std::function<void(const QString&)> m_commit;
    QLineEdit* m_field;
    bool m_isHovered = false;
    bool m_isEditing = false;
    HoverAnimation* m_hover;
};

class ProjectToolbarTitleControl : public QWidget {
    Q_OBJECT
public:
    ProjectToolbarTitleControl(const QString& title, std::function<void()> backAction,
        std::function<void(const QString&)> renameAction, QWidget* parent = nullptr);

    void setTitle(const QString& title) { m_titleField->setTitle(title); }
    ToolbarBackButton* backButton() const { return m_backButton; }
    ToolbarTitleField* titleField() const { return m_titleField; }

private:
    ToolbarBackButton* m_backButton;
    ToolbarTitleField* m_titleField;
};

} // namespace zavovoz
