/*
 * Forwards each request, with its cancellation token, to the one shared worker client and blocks
 * until complete() returns.
 */
#include "AI/WorkerLocalAIModel.h"

#include "AI/LocalAIWorkerClient.h"

namespace zavovoz {

LocalAIResponse WorkerLocalAIModel::generate(const LocalAIRequest& request, const CancellationToken& cancellation)
{
    return LocalAIWorkerClient::shared().complete(request, cancellation);
}

} // namespace zavovoz
