#pragma once
// What a tested step answered. A JSON answer of a web request or an app reads best folded
// into a tree; PostHog's event lists are long and flat, so they stay text, indented. Steps that
// write the workbook, ask a model or notify answer in their own words, which are never parsed.
// Owned by its Qt parent; main thread.

#include "DesignSystem/Json/JSONResponseExplorerNode.h"
#include "Model/Automation/AutomationActionKind.h"

#include <QString>
#include <QWidget>
#include <optional>

class QPlainTextEdit;

namespace zavovoz {

class JSONResponseExplorer;

struct AutomationAppResponsePresentation {
    std::optional<JSONResponseExplorerNode> tree; // none: shown as text
    QString text; // the text shown, or the tree's source
};

class AutomationAppResponseInspector : public QWidget {
    Q_OBJECT
public:
    AutomationAppResponseInspector(
        const QString& output, AutomationActionKind appKind, const QString& appID, QWidget* parent = nullptr);

    static AutomationAppResponsePresentation presentation(
        const QString& output, AutomationActionKind appKind, const QString& appID);
    // The text unchanged when blank or not JSON.
    static QString prettyJSONText(const QString& text);
    // Read-only, selectable monospaced text of `pointSize` on the panel fill, at least 120
    // high; `view` receives its text view.
    static QWidget* readOnlyTextSurface(const QString& text, qreal pointSize, QPlainTextEdit** view);

    // One of the two is set.
    JSONResponseExplorer* tree() const { return m_tree; }
    QPlainTextEdit* textView() const { return m_text; }

private:
    JSONResponseExplorer* m_tree = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace zavovoz
