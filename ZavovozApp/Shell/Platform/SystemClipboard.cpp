#include "Shell/Platform/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zavovoz {

SystemClipboard::SystemClipboard()
    : m_connections(std::make_unique<QObject>())
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        QObject::connect(clipboard, &QClipboard::changed, m_connections.get(), [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++m_changeCount;
        });
    }
}

SystemClipboard::~SystemClipboard() = default;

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

std::optional<QString> SystemClipboard::html() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasHtml())
        return std::nullopt;
    return data->html();
}

} // namespace zavovoz
