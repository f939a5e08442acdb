#pragma once
// The text view of a value template: plain text in storage form (tokens in double braces; chips
// are not drawn yet). Every edit is written back through the binding at once. It applies each
// insertion request whose id differs from the last one applied, exactly once: at the person's
// selection (replacing it) once they have placed one in the view, else at the end of the text.
// Owned by its Qt parent; main thread.

#include <QPlainTextEdit>
#include <QString>
#include <QUuid>
#include <functional>

namespace zavovoz {

struct AutomationTemplateInsertionRequest {
    QUuid id;
    QString storageToken;

    friend bool operator==(const AutomationTemplateInsertionRequest&, const AutomationTemplateInsertionRequest&)
        = default;
};

class AutomationTemplateTextEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    // `trailingAccessoryInset` keeps typed text clear of a button drawn over the right edge.
    AutomationTemplateTextEditor(const QString& storageText, std::function<void(const QString&)> write,
        int trailingAccessoryInset, const QString& accessibilityLabel, QWidget* parent = nullptr);

    void apply(const AutomationTemplateInsertionRequest& request);
    bool hasPlacedSelection() const { return m_hasPlacedSelection; }
    int trailingAccessoryInset() const { return m_trailingInset; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void(const QString&)> m_write;
    int m_trailingInset;
    QUuid m_lastApplied;
    bool m_hasPlacedSelection = false;
};

} // namespace zavovoz
