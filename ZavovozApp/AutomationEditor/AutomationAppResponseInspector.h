#pragma once
// A step test's output, read-only: JSON from an HTTP or app step folds into a tree; PostHog
// output is indented text, and every other output is plain text as it came.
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
    QString text; // shown as text, or what a copy from the tree gives
};

class AutomationAppResponseInspector : public QWidget {
    Q_OBJECT
public:
    AutomationAppResponseInspector(
        const QString& output, AutomationActionKind appKind, const QString& appID, QWidget* parent = nullptr);

    static AutomationAppResponsePresentation presentation(
        const QString& output, AutomationActionKind appKind, const QString& appID);
    // Indented JSON with sorted keys; the text unchanged when blank or not JSON.
    static QString prettyJSONText(const QString& text);
    // Selectable, read-only monospaced text of `pixelSize` on the panel colour; `view`, when
    // given, is set to the text view inside.
    static QWidget* readOnlyTextSurface(const QString& text, int pixelSize, QPlainTextEdit** view);

    // Exactly one of the two is set.
    JSONResponseExplorer* tree() const { return m_tree; }
    QPlainTextEdit* textView() const { return m_text; }

private:
    JSONResponseExplorer* m_tree = nullptr;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace zavovoz
