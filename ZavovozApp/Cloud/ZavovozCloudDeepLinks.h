#pragma once
// The links of the application's "zavovoz" scheme (cloud refresh, cloud auth, the Reddit
// callback), their next intents and the invitation data an invitation link carries; and the
// query readers they share. The one reader of these links in the application. Pure
// functions; any thread.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace zavovoz::cloud {

// One query item: a name and its value, absent when the item has no "=".
using CloudQueryItem = QPair<QString, std::optional<QString>>;

struct ZavovozCloudInvitationCallbackContext {
    std::optional<QString> projectInviteID;
    std::optional<QString> ticket;
    std::optional<QString> ticketStatus;
    friend bool operator==(const ZavovozCloudInvitationCallbackContext&, const ZavovozCloudInvitationCallbackContext&)
        = default;
};

// Trimmed of white space and line breaks; absent when that leaves nothing.
std::optional<QString> nonBlankTrimmed(const QString& text);
// For each name in order, the first item of exactly that name; its trimmed value when not
// blank, else the next name.
std::optional<QString> firstNonBlankQueryValue(const QStringList& names, const QList<CloudQueryItem>& items);
// The query items of `url` in order, decoded; none when it has no query.
QList<CloudQueryItem> cloudQueryItems(const QUrl& url);

// Any URL of the scheme, whatever its host.
bool isZavovozURL(const QUrl& url);
bool isCloudRefreshURL(const QUrl& url);
std::optional<QString> cloudRefreshNextIntent(const QUrl& url);
// The "next" item of a cloud-refresh or cloud-auth link, whatever it holds.
std::optional<QString> cloudLinkNextIntent(const QUrl& url);
// The same link without any "next" item.
QUrl withoutNextIntent(const QUrl& url);
// Only for a cloud-refresh link whose next is "accept-invitation".
std::optional<ZavovozCloudInvitationCallbackContext> invitationCallbackContext(const QUrl& url);
bool isCloudAuthURL(const QUrl& url);
// The validated next intent of a cloud-auth link.
std::optional<QString> deepLinkAction(const QUrl& url);
// "migrate-library", "share-active-project" or "accept-invitation"; none for anything else.
std::optional<QString> validatedCloudNextIntent(const std::optional<QString>& intent);
bool isRedditAuthCallbackURL(const QUrl& url);

} // namespace zavovoz::cloud
