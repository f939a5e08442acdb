#include "Store/Services/Clipboard.h"

namespace zavovoz {

bool ProcessClipboard::setContents(const QString& plainText, const QString& html)
{
    m_plainText = plainText;
    m_html = html;
    return true;
}

std::optional<QString> ProcessClipboard::plainText() const { return m_plainText; }

} // namespace zavovoz
