#pragma once
// The clipboard that Copy, Cut and Paste of cells use: plain text and an HTML form written
// together, both read back, and a count of its changes. The window layer supplies one on the system clipboard;
// ProcessClipboard keeps the contents inside the process (tests, windowless stores).
// One per process, shared by its stores; main thread only.

#include <QList>
#include <QString>
#include <QStringList>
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
    // The HTML form held now; none when the clipboard holds none.
    virtual std::optional<QString> html() const = 0;
    // Goes up with every change of the contents, by this program or another one.
    virtual quint64 changeCount() const = 0;

    // The contents as rows of cell texts: the first table of the HTML form when it holds one,
    // else the plain text read as tab-separated text; none when neither gives a row.
    std::optional<QList<QStringList>> cellRows() const;
};

class ProcessClipboard final : public Clipboard {
public:
    bool setContents(const QString& plainText, const QString& html) override;
    std::optional<QString> plainText() const override;
    // The HTML form of the latest contents; none before the first.
    std::optional<QString> html() const override { return m_html; }
    quint64 changeCount() const override { return m_changeCount; }

private:
    std::optional<QString> m_plainText;
    std::optional<QString> m_html;
    quint64 m_changeCount = 0;
};

} // namespace zavovoz
