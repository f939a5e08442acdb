#include "Store/Services/Clipboard.h"

#include "ImportExport/HtmlTableText.h"
#include "ImportExport/TabSeparatedText.h"

namespace zavovoz {

bool ProcessClipboard::setContents(const QString& plainText, const QString& html)
{
    m_plainText = plainText;
    m_html = html.isEmpty() ? std::nullopt : std::optional(html);
    ++m_changeCount;
    return true;
}

std::optional<QString> ProcessClipboard::plainText() const { return m_plainText; }

std::optional<QList<QStringList>> Clipboard::cellRows() const
{
    // Spreadsheet programs and browsers describe their cells best in the HTML form; a copy of
    // a few words from a text editor has only the plain one.
    if (const std::optional<QString> markup = html()) {
        if (std::optional<QList<QStringList>> rows = HtmlTableText::rows(*markup))
            return rows;
    }
    const std::optional<QString> text = plainText();
    if (!text)
        return std::nullopt;
    QList<QStringList> rows = TabSeparatedText::rows(*text);
    if (rows.isEmpty())
        return std::nullopt;
    return rows;
}

} // namespace zavovoz
