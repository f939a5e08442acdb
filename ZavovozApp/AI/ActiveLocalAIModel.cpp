#include "AI/ActiveLocalAIModel.h"

#include "AI/LFM2LlamaCppModel.h"
#include "AI/LiteRTCLIModel.h"
#include "AI/LocalAIPlatform.h"
#include "AI/LocalModelManifest.h"
#include "AI/WorkerLocalAIModel.h"

#include <QDir>
#include <QUrl>

namespace zavovoz {

std::shared_ptr<LocalAIModel> makeActiveLocalAIModel()
{
    const LocalModelManifest entry = LocalModelManifest::activeManifest();
    if (const std::optional<QString> message = entry.unsupportedRuntimeMessage())
        return std::make_shared<UnavailableLocalAIModel>(*message);
    // The system's on-device model does not exist on this platform: it is the build without it.
    if (entry.runtime == LocalAIRuntime::foundationModels)
        return std::make_shared<UnavailableLocalAIModel>(
            QStringLiteral("Apple Intelligence is not available in this build."));
    const QString modelPath = QDir::cleanPath(entry.modelFilePath());
    if (entry.runtime == LocalAIRuntime::llamaCppServer) {
        if (LocalAIPlatform::switchIsOn("ZAVOVOZ_LOCAL_AI_USE_EXTERNAL_LLAMA")) {
            const QString modelID = entry.id == QLatin1String("lfm2-1-2b-instruct-gguf-q4-k-m")
                ? QStringLiteral("zavovoz-lfm2-1-2b-instruct-gguf-q4-k-m")
                : QStringLiteral("zavovoz/") + entry.id;
            return std::make_shared<LFM2LlamaCppModel>(
                QUrl(QStringLiteral("http://127.0.0.1:8080/v1/chat/completions")), modelID);
        }
        return std::make_shared<WorkerLocalAIModel>();
    }
    const QString modelID = entry.repo.isEmpty() ? entry.id : entry.repo;
    if (LocalAIPlatform::switchIsOn("ZAVOVOZ_LOCAL_AI_USE_CLI"))
        return std::make_shared<LiteRTCLIModel>(modelPath, modelID);
    if (LocalAIPlatform::switchIsOn("ZAVOVOZ_LOCAL_AI_USE_IN_PROCESS")) {
        if (!LiteRTCLIModel::localRuntimeCommand()) {
            const QString cache
                = QDir::cleanPath(QDir(LocalAIPlatform::dataFolder()).filePath(QStringLiteral("LocalAI/Cache")));
            return std::make_shared<LiteRTGemmaModel>(modelPath, cache, modelID);
        }
        return std::make_shared<LiteRTCLIModel>(modelPath, modelID);
    }
    return std::make_shared<WorkerLocalAIModel>();
}

} // namespace zavovoz
