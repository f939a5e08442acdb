#pragma once
// The application's own list of recently opened documents, most recent first, kept in the
// user settings (organisation and application "Zavovoz", a list of URL texts). Only local
// file URLs are kept, at most 32. Main thread only.

#include <QList>
#include <QUrl>

namespace zavovoz {

class RecentDocuments {
public:
    // The recorded file URLs, most recent first, as they were recorded.
    static QList<QUrl> recentDocumentURLs();
    // Moves `url` to the front of the list (adding it when absent).
    static void noteRecentDocument(const QUrl& url);
    // Empties the list.
    static void clearRecentDocuments();
};

} // namespace zavovoz
