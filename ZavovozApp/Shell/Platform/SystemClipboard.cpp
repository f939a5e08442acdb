#include "Shell/Platform/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zavovoz {

bool SystemClipboard::setContents(const QString& plainText, const QString& html)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    auto* data = new QMimeData;
    data->setText(plainText);
    if (!html.isEmpty())
        data->setHtml(html);
    clipboard->setMimeData(data); // the clipboard takes the data
    const QMimeData* held = clipboard->mimeData();
    return held && held->hasText() && held->text() == plainText;
}

std::optional<QString> SystemClipboard::plainText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

} // namespace zavovoz
