#pragma once
// The output of one tested step: a foldable JSON tree for HTTP and app answers that are JSON
// (PostHog answers excepted), else read-only monospaced text, pretty-printed for app steps.
// Other kinds' output is shown as it came, never parsed. Changes nothing.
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

    // One of the two is set.
    JSONResponseExplorer* tree() const { return m_tree; }
    QPlainTextEdit* textView() const { return m_text; }

private:
    JSONResponseExplorer* m_tree = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace zavovoz
