#pragma once
// Pieces shared by the editable rows of the action form (headers, query parameters, field
// values): the list's title line with its add button, a row's 42-point value template and its
// line of "Choose value" menu and remove button. Main thread.

#include "AutomationEditor/AutomationTemplateTokenSources.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace zavovoz {

class AutomationTemplateTextEditor;
class SheetButton;

namespace AutomationDraftRowParts {

// The list title in the tertiary caption colour, a flexible space and the add button ("plus",
// link look), at most `maxWidth` wide. `button` receives the add button.
QWidget* titleLine(const QString& title, const QString& addLabel, int maxWidth, SheetButton** button);

// The titled 42-point template text area of a row; `editor` receives its text view.
QWidget* valueField(const QString& title, const QString& storageText, std::function<void(const QString&)> write,
    const AutomationTemplateTokenSources& sources, const QString& accessibilityLabel,
    AutomationTemplateTextEditor** editor);

// The insert menu (titled) whose choices go into `editor`, and the icon-only remove button.
QWidget* actionLine(const AutomationTemplateTokenSources& sources, AutomationTemplateTextEditor* editor,
    const QString& removeLabel, std::function<void()> remove);

} // namespace AutomationDraftRowParts

} // namespace zavovoz
