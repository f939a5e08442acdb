#include "Support/StrictUTF8.h"

namespace zavovoz {

std::optional<QString> strictUTF8(const QByteArray& bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

} // namespace zavovoz
