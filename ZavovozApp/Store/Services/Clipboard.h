#pragma once
// The clipboard that Copy, Cut and Paste of cells use: plain text and an HTML form written
// together, plain text read back. The window layer supplies one on the system clipboard;
// ProcessClipboard keeps the contents inside the process (tests, windowless stores).
// One per process, shared by its stores; main thread only.

#include <QString>
#include <optional>

namespace zavovoz {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    // Replaces the contents with both forms; false when the clipboard refused them, which
    // leaves its earlier contents or none.
    virtual bool setContents(const QString& plainText, const QString& html) = 0;
    // The plain text held now; none when the clipboard holds no text.
    virtual std::optional<QString> plainText() const = 0;
};

class ProcessClipboard final : public Clipboard {
public:
    bool setContents(const QString& plainText, const QString& html) override;
    std::optional<QString> plainText() const override;
    // The HTML form of the latest contents; none before the first.
    const std::optional<QString>& html() const { return m_html; }

private:
    std::optional<QString> m_plainText;
    std::optional<QString> m_html;
};

} // namespace zavovoz
