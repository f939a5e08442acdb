#pragma once
// The multi-line value template of a step form: its title, a 156-point text area with chips, a
// placeholder while the template is blank (white space only counts as blank) and, in the area's
// top-right corner, the icon-only insert menu. It owns no template: edits go through `write`,
// and a value chosen from the menu is inserted at the caret as its chip. Owned by its Qt parent;
// main thread.

#include "AutomationEditor/AutomationTemplateInsertMenu.h"
#include "AutomationEditor/TemplateEditor/AutomationTemplateTextEditor.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace zavovoz {

class SheetLabel;
class SheetTextAreaChrome;

class AutomationDraftValueTemplateEditor : public QWidget {
    Q_OBJECT
public:
    AutomationDraftValueTemplateEditor(const QString& title, const QString& storageText,
        std::function<void(const QString&)> write, const AutomationTemplateTokenSources& sources, bool showsInsertMenus,
        const std::optional<QString>& placeholder, QWidget* parent = nullptr);

    AutomationTemplateTextEditor* editor() const { return m_editor; }
    AutomationTemplateInsertMenu* insertMenu() const { return m_menu; } // null when menus are hidden
    SheetLabel* placeholderLabel() const { return m_placeholder; } // null without a placeholder
    const std::optional<AutomationTemplateInsertionRequest>& insertionRequest() const { return m_request; }

    static bool showsPlaceholder(const std::optional<QString>& placeholder, const QString& storageText);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A fresh request every time, so the same token can be inserted twice in a row.
    void request(const QString& storageToken);
    void placeOverlays();

    std::optional<QString> m_placeholderText;
    SheetTextAreaChrome* m_area;
    AutomationTemplateTextEditor* m_editor;
    AutomationTemplateInsertMenu* m_menu = nullptr;
    SheetLabel* m_placeholder = nullptr;
    std::optional<AutomationTemplateInsertionRequest> m_request;
};

} // namespace zavovoz
