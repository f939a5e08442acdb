#pragma once
// The least of the cloud client that a Reddit step needs: the search request and answer as
// the cloud's Reddit route takes and gives them, the failures that step texts tell apart, and
// the searching interface, which an adapter above this level backs with the cloud client.
// Values; any thread.

#include "Support/ZavovozError.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

namespace zavovoz {

struct AutomationRedditSearchRequest {
    QString query;
    std::optional<QString> subreddit; // left out of the JSON body when absent
    QString sort;
    QString time;
    qint64 limit = 10;

    friend bool operator==(const AutomationRedditSearchRequest&, const AutomationRedditSearchRequest&) = default;
};

struct AutomationRedditPost {
    QString author;
    double created_utc = 0; // seconds
    QString id;
    qint64 num_comments = 0;
    QString permalink;
    qint64 score = 0;
    QString selftext;
    QString subreddit;
    QString title;
    QString url;

    friend bool operator==(const AutomationRedditPost&, const AutomationRedditPost&) = default;
};

struct AutomationRedditSearchResponse {
    QList<AutomationRedditPost> posts;

    friend bool operator==(const AutomationRedditSearchResponse&, const AutomationRedditSearchResponse&) = default;
};

// A failed cloud search: the service's own error (code and message), no signed-in account,
// or any other failure of the cloud client with the message it gives, if any.
class AutomationRedditSearchError : public ZavovozError {
public:
    enum class Kind { server, notConnected, other };

    static AutomationRedditSearchError server(QString code, QString message);
    static AutomationRedditSearchError notConnected(QString message);
    static AutomationRedditSearchError other(std::optional<QString> message);

    Kind kind() const noexcept { return m_kind; }
    const QString& code() const noexcept { return m_code; }
    // The cloud client's user text for this failure; none when it has none.
    const std::optional<QString>& message() const noexcept { return m_message; }

private:
    AutomationRedditSearchError(Kind kind, QString code, std::optional<QString> message);

    Kind m_kind;
    QString m_code;
    std::optional<QString> m_message;
};

// A Reddit step rendered into its cloud search and the preview of its inputs.
struct AutomationAppRenderedRedditSearch {
    AutomationRedditSearchRequest request;
    QString formattedInput;

    friend bool operator==(const AutomationAppRenderedRedditSearch&, const AutomationAppRenderedRedditSearch&)
        = default;
};

class AutomationRedditSearching {
public:
    virtual ~AutomationRedditSearching() = default;
    // Fails with AutomationRedditSearchError. Call on a thread with an event loop.
    virtual QFuture<AutomationRedditSearchResponse> searchReddit(const AutomationRedditSearchRequest& request) = 0;
};

} // namespace zavovoz
