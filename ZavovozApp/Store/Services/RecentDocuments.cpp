#include "Store/Services/RecentDocuments.h"

namespace zavovoz {

QList<QUrl> RecentDocuments::recentDocumentURLs() { return {}; }
void RecentDocuments::noteRecentDocument(const QUrl&) { }
void RecentDocuments::clearRecentDocuments() { }

} // namespace zavovoz
