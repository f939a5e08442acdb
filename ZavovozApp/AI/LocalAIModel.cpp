#include "AI/LocalAIModel.h"

#include "AI/LocalAIError.h"

#include <utility>

namespace zavovoz {

LocalAIModel::~LocalAIModel() = default;

UnavailableLocalAIModel::UnavailableLocalAIModel(QString message)
    : m_message(std::move(message))
{
}

LocalAIResponse UnavailableLocalAIModel::generate(const LocalAIRequest&, const CancellationToken&)
{
    throw LocalAIError::runtimeFailed(m_message);
}

LocalAIService::LocalAIService(std::shared_ptr<LocalAIModel> model)
    : m_model(std::move(model))
{
}

LocalAIResponse LocalAIService::generate(const LocalAIRequest& request, const CancellationToken& cancellation) const
{
    cancellation.throwIfCancelled();
    return m_model->generate(request, cancellation);
}

} // namespace zavovoz
