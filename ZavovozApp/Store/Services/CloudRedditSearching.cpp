#include "Store/Services/CloudRedditSearching.h"

#include "Cloud/ZavovozCloudClient.h"
#include "Cloud/ZavovozCloudClientError.h"
#include "Support/PoolTask.h"

#include <QThreadPool>

namespace zavovoz {

CloudRedditSearching::CloudRedditSearching(std::shared_ptr<const cloud::ZavovozCloudClient> client)
    : m_client(std::move(client))
{
}

std::exception_ptr CloudRedditSearching::redditFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const cloud::ZavovozCloudClientError& error) {
        using Kind = cloud::ZavovozCloudClientError::Kind;
        if (error.kind() == Kind::notConnected)
            return std::make_exception_ptr(AutomationRedditSearchError::notConnected(error.description()));
        if (error.kind() == Kind::server)
            return std::make_exception_ptr(AutomationRedditSearchError::server(error.code(), error.description()));
        return std::make_exception_ptr(AutomationRedditSearchError::other(error.description()));
    } catch (...) {
        return failure;
    }
}

QFuture<AutomationRedditSearchResponse> CloudRedditSearching::searchReddit(const AutomationRedditSearchRequest& request)
{
    return PoolTask::run(*QThreadPool::globalInstance(), [client = m_client, request]() {
        try {
            if (!client)
                throw cloud::ZavovozCloudClientError::notConnected();
            cloud::ZavovozCloudRedditSearchRequest sent { request.query, request.subreddit, request.sort, request.time,
                request.limit };
            AutomationRedditSearchResponse response;
            for (const cloud::ZavovozCloudRedditPost& post : client->searchReddit(sent)) {
                response.posts.append(AutomationRedditPost { post.author, post.created_utc, post.id, post.num_comments,
                    post.permalink, post.score, post.selftext, post.subreddit, post.title, post.url });
            }
            return response;
        } catch (...) {
            std::rethrow_exception(redditFailure(std::current_exception()));
        }
    });
}

} // namespace zavovoz
