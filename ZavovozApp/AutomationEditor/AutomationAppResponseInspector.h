#pragma once
// Shows the answer a step test got back. JSON from a web request or an app is easiest to read
// folded into a tree, except PostHog's event lists: long and flat, they read better as indented
// text. Other steps report in sentences of their own, shown as they are.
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
    // Monospaced text that can be selected and copied but not edited, on the panel colour;
    // `view`, when given, receives the text view so callers can reach its contents.
    static QWidget* readOnlyTextSurface(const QString& text, qreal pointSize, QPlainTextEdit** view);

    // Whichever shows the answer; the other is null.
    JSONResponseExplorer* tree() const { return m_tree; }
    QPlainTextEdit* textView() const { return m_text; }

private:
    JSONResponseExplorer* m_tree = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace zavovoz
