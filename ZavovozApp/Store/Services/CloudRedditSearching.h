#pragma once
// The Reddit searches of automation steps backed by the hosted service's client, and the
// mapping of the client's failures onto the failures Reddit step texts tell apart. Shared by
// the step tests and the job queue's app steps. Main thread (the search itself runs on the
// global pool).

#include "Automation/AutomationRedditSearch.h"

#include <exception>
#include <memory>

namespace zavovoz {

namespace cloud {
class ZavovozCloudClient;
}

class CloudRedditSearching final : public AutomationRedditSearching {
public:
    // Without a client every search fails as not connected.
    explicit CloudRedditSearching(std::shared_ptr<const cloud::ZavovozCloudClient> client);

    QFuture<AutomationRedditSearchResponse> searchReddit(const AutomationRedditSearchRequest& request) override;

    // A ZavovozCloudClientError as the AutomationRedditSearchError it stands for (server codes
    // and messages kept, no session as notConnected, anything else with its description);
    // other failures as they are.
    static std::exception_ptr redditFailure(const std::exception_ptr& failure);

private:
    std::shared_ptr<const cloud::ZavovozCloudClient> m_client;
};

} // namespace zavovoz
