#pragma once
// The building blocks of the automation editor's sidebar forms: the section (an optional
// divider above, the title in capitals with an optional help icon, then the caller's content),
// the help icon whose click opens the help text in a popover, the footer, the titled form field
// and the choice row. Owned by their Qt parents; main thread.

#include "DesignSystem/SheetFormField.h"
#include "DesignSystem/Surfaces/SheetPopover.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace zavovoz {

class SheetChoiceRow;
class SheetLabel;

// An 18-point "info.circle" button; each click opens or closes the help popover (240 wide).
class AutomationSidebarHelpIcon : public QAbstractButton {
    Q_OBJECT
public:
    // `title` is the section's title as given (not in capitals).
    AutomationSidebarHelpIcon(const QString& title, const QString& helpText, QWidget* parent = nullptr);

    bool isShowingHelp() const { return m_popover != nullptr; }
    SheetPopover* popover() const { return m_popover; }
    const QString& helpText() const { return m_helpText; }

    QSize sizeHint() const override { return { 18, 18 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggleHelp();

    QString m_helpText;
    QPointer<SheetPopover> m_popover;
};

class AutomationSidebarSection : public QWidget {
    Q_OBJECT
public:
    // `content` becomes a child of the section.
    AutomationSidebarSection(const QString& title, const std::optional<QString>& helpText, bool showsTopDivider,
        QWidget* content, QWidget* parent = nullptr);

    SheetLabel* titleLabel() const { return m_title; }
    AutomationSidebarHelpIcon* helpIcon() const { return m_help; } // null without help text

private:
    SheetLabel* m_title;
    AutomationSidebarHelpIcon* m_help = nullptr;
};

// The bottom area of the sidebar, its content inset like a section's.
class AutomationSidebarFooter : public QWidget {
    Q_OBJECT
public:
    AutomationSidebarFooter(QWidget* content, QWidget* parent = nullptr);
};

// A form field of the sidebar: the title in the small font above the content.
class AutomationFormField : public SheetFormField {
    Q_OBJECT
public:
    AutomationFormField(const QString& title, QWidget* content, QWidget* parent = nullptr);
};

// A choice among a few on the surface colour with an outline and the plum icon tile; never
// selected, always enabled. Its clicked() is the choice.
SheetChoiceRow* makeAutomationChoiceRow(
    const QString& title, const std::optional<QString>& subtitle, const std::optional<QString>& systemImage);

// Lays out `owner` as a step or trigger form: a column for the form's sections, inside the
// titled 620-point section chrome when `showsSectionChrome`, else alone; returns the column.
QVBoxLayout* makeAutomationFormStack(QWidget* owner, const QString& title, bool showsSectionChrome);

// Runs `rebuild` on the next turn of the event loop, once however often it is asked before
// then (`pending`, a member of `owner`, says it is asked): the control whose signal asked
// must outlive its own handler. Nothing runs once `owner` is gone.
void queueAutomationFormRebuild(QObject* owner, bool& pending, std::function<void()> rebuild);
// Puts `next` in `content`'s place at the end of `stack`. The old content leaves the widget
// tree at once, so nothing finds its controls before they go, and is deleted later.
void replaceAutomationFormContent(QVBoxLayout* stack, QWidget*& content, QWidget* next);

} // namespace zavovoz
