/*
 * Sorts links by scheme and host and reads or removes their "next" query item. The kind tests
 * check the scheme first, but the functions for "next" look at the query alone, so a caller that
 * cares about the kind of link has to test it separately.
 */
#include "Shell/ZavovozLinks.h"

#include <QUrlQuery>

namespace zavovoz {

namespace {

bool hasHost(const QUrl& url, QLatin1String host) { return ZavovozLinks::isZavovozURL(url) && url.host() == host; }

} // namespace

bool ZavovozLinks::isZavovozURL(const QUrl& url) { return url.scheme() == QLatin1String("zavovoz"); }

bool ZavovozLinks::isCloudRefreshURL(const QUrl& url) { return hasHost(url, QLatin1String("cloud-refresh")); }

bool ZavovozLinks::isCloudAuthURL(const QUrl& url) { return hasHost(url, QLatin1String("cloud-auth")); }

bool ZavovozLinks::isRedditAuthCallbackURL(const QUrl& url) { return hasHost(url, QLatin1String("reddit-auth")); }

std::optional<QString> ZavovozLinks::cloudRefreshNextIntent(const QUrl& url)
{
    const QUrlQuery query(url);
    // Tells a missing item from an empty one: "?next=" gives an empty string, not none.
    if (!query.hasQueryItem(QStringLiteral("next")))
        return std::nullopt;
    return query.queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded);
}

std::optional<QString> ZavovozLinks::deepLinkAction(const QUrl& url)
{
    const std::optional<QString> next = cloudRefreshNextIntent(url);
    if (next
        && (*next == QLatin1String("migrate-library") || *next == shareActiveProjectIntent
            || *next == QLatin1String("accept-invitation")))
        return next;
    return std::nullopt;
}

QUrl ZavovozLinks::withoutNextIntent(const QUrl& url)
{
    QUrl stripped(url);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("next"));
    // A null string drops the "?" too, where an empty one would keep it; "?next=x&a=1" becomes
    // "?a=1".
    stripped.setQuery(query.isEmpty() ? QString() : query.query(QUrl::FullyEncoded));
    return stripped;
}

} // namespace zavovoz
