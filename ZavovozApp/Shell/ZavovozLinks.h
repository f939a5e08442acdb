#pragma once
// The links of the application's "zavovoz" scheme: which kind a URL is (by its host) and the
// intent it carries. Pure functions; any thread.

#include <QString>
#include <QUrl>
#include <optional>

namespace zavovoz {

class ZavovozLinks {
public:
    static inline const QString shareActiveProjectIntent = QStringLiteral("share-active-project");

    static bool isCloudRefreshURL(const QUrl& url);
    static bool isCloudAuthURL(const QUrl& url);
    static bool isRedditAuthCallbackURL(const QUrl& url);
    // Any URL of the scheme, whatever its host.
    static bool isZavovozURL(const QUrl& url);
    // The "next" query item of a sign-in link when it names a known intent
    // ("migrate-library", "share-active-project", "accept-invitation").
    static std::optional<QString> deepLinkAction(const QUrl& url);
    // The "next" query item, whatever it holds.
    static std::optional<QString> cloudRefreshNextIntent(const QUrl& url);
    // The same link without its "next" item.
    static QUrl withoutNextIntent(const QUrl& url);
};

} // namespace zavovoz
