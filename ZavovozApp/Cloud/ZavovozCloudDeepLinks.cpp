#include "Cloud/ZavovozCloudDeepLinks.h"

#include "Support/TextServices.h"

namespace zavovoz::cloud {

namespace {

// QUrl keeps scheme and host in lower case, so "Cloud-Refresh" counts as "cloud-refresh".
bool isLink(const QUrl& url, QLatin1String host) { return isZavovozURL(url) && url.host() == host; }

std::optional<QString> nextOf(const QUrl& url)
{
    for (const auto& [name, value] : cloudQueryItems(url)) {
        if (name == QLatin1String("next"))
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> nonBlankTrimmed(const QString& text)
{
    QString trimmed = TextServices::trimmed(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> firstNonBlankQueryValue(const QStringList& names, const QList<CloudQueryItem>& items)
{
    for (const QString& name : names) {
        for (const auto& [itemName, value] : items) {
            if (itemName != name)
                continue;
            if (value) {
                if (auto text = nonBlankTrimmed(*value))
                    return text;
            }
            break;
        }
    }
    return std::nullopt;
}

QList<CloudQueryItem> cloudQueryItems(const QUrl& url)
{
    QList<CloudQueryItem> items;
    if (!url.hasQuery())
        return items;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const auto decode = [](const QString& text) { return QUrl::fromPercentEncoding(text.toUtf8()); };
        if (equals < 0)
            items.append({ decode(part), std::nullopt });
        else
            items.append({ decode(part.left(equals)), decode(part.mid(equals + 1)) });
    }
    return items;
}

bool isZavovozURL(const QUrl& url) { return url.scheme() == QLatin1String("zavovoz"); }

bool isCloudRefreshURL(const QUrl& url) { return isLink(url, QLatin1String("cloud-refresh")); }
bool isCloudAuthURL(const QUrl& url) { return isLink(url, QLatin1String("cloud-auth")); }
bool isRedditAuthCallbackURL(const QUrl& url) { return isLink(url, QLatin1String("reddit-auth")); }

std::optional<QString> cloudRefreshNextIntent(const QUrl& url)
{
    if (!isCloudRefreshURL(url))
        return std::nullopt;
    return nextOf(url);
}

std::optional<QString> cloudLinkNextIntent(const QUrl& url)
{
    if (!isCloudRefreshURL(url) && !isCloudAuthURL(url))
        return std::nullopt;
    return nextOf(url);
}

QUrl withoutNextIntent(const QUrl& url)
{
    QStringList kept;
    for (const QString& part : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        if (QUrl::fromPercentEncoding(part.section(QLatin1Char('='), 0, 0).toUtf8()) != QLatin1String("next"))
            kept.append(part);
    }
    QUrl stripped(url);
    stripped.setQuery(kept.isEmpty() ? QString() : kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return stripped;
}

std::optional<QString> deepLinkAction(const QUrl& url)
{
    if (!isCloudAuthURL(url))
        return std::nullopt;
    return validatedCloudNextIntent(nextOf(url));
}

std::optional<QString> validatedCloudNextIntent(const std::optional<QString>& intent)
{
    if (intent
        && (*intent == QLatin1String("migrate-library") || *intent == QLatin1String("share-active-project")
            || *intent == QLatin1String("accept-invitation")))
        return intent;
    return std::nullopt;
}

std::optional<ZavovozCloudInvitationCallbackContext> invitationCallbackContext(const QUrl& url)
{
    if (cloudRefreshNextIntent(url) != QStringLiteral("accept-invitation"))
        return std::nullopt;
    const QList<CloudQueryItem> items = cloudQueryItems(url);
    ZavovozCloudInvitationCallbackContext context;
    context.projectInviteID = firstNonBlankQueryValue(
        { QStringLiteral("projectInviteID"), QStringLiteral("projectInviteId"), QStringLiteral("project_invite_id") },
        items);
    context.ticket = firstNonBlankQueryValue({ QStringLiteral("ticket"), QStringLiteral("__clerk_ticket") }, items);
    context.ticketStatus
        = firstNonBlankQueryValue({ QStringLiteral("ticketStatus"), QStringLiteral("__clerk_status") }, items);
    return context;
}

} // namespace zavovoz::cloud
