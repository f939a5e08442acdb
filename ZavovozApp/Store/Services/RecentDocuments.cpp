#include "Store/Services/RecentDocuments.h"

#include <QSettings>
#include <QStringList>

namespace zavovoz {

namespace {

const QString listKey = QStringLiteral("Zavovoz.recentDocuments");
// The start screen shows at most 8 after dropping missing and excluded files; a few more are
// kept so that deleted files do not empty the list.
constexpr qsizetype storedLimit = 32;

QSettings settings() { return QSettings(QStringLiteral("Zavovoz"), QStringLiteral("Zavovoz")); }

} // namespace

QList<QUrl> RecentDocuments::recentDocumentURLs()
{
    const QStringList texts = settings().value(listKey).toStringList();
    QList<QUrl> urls;
    urls.reserve(texts.size());
    for (const QString& text : texts) {
        const QUrl url(text);
        if (url.isValid() && url.isLocalFile())
            urls.append(url);
    }
    return urls;
}

void RecentDocuments::noteRecentDocument(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile())
        return;
    QSettings store = settings();
    QStringList texts = store.value(listKey).toStringList();
    const QString text = url.toString(QUrl::FullyEncoded);
    texts.removeAll(text);
    texts.prepend(text);
    if (texts.size() > storedLimit)
        texts.resize(storedLimit);
    store.setValue(listKey, texts);
}

void RecentDocuments::clearRecentDocuments() { settings().remove(listKey); }

} // namespace zavovoz
