#include "AI/MockLocalAIModel.h"

#include "Support/TextServices.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <condition_variable>
#include <mutex>

namespace zavovoz {

namespace {

bool isPromptLineBreak(QChar character)
{
    const char16_t code = character.unicode();
    return code == u'\n' || code == u'\v' || code == u'\f' || code == u'\r' || code == 0x85 || code == 0x2028
        || code == 0x2029;
}

// Waits on the monotonic clock; a cancellation ends the wait at once.
void waitOrCancel(std::chrono::milliseconds duration, const CancellationToken& cancellation)
{
    std::mutex lock;
    std::condition_variable woken;
    bool cancelled = false;
    const CancellationCallback onCancel(cancellation, [&] {
        const std::lock_guard guard(lock);
        cancelled = true;
        woken.notify_all();
    });
    std::unique_lock guard(lock);
    woken.wait_for(guard, duration, [&] { return cancelled; });
    if (cancelled)
        throw GenerationCancelled();
}

} // namespace

QString MockLocalAIModel::answer(const QString& userPrompt)
{
    QString last;
    qsizetype start = 0;
    for (qsizetype index = 0; index <= userPrompt.size(); ++index) {
        if (index < userPrompt.size() && !isPromptLineBreak(userPrompt.at(index)))
            continue;
        const QString line = TextServices::trimmed(QStringView(userPrompt).mid(start, index - start));
        if (!line.isEmpty())
            last = line;
        start = index + 1;
    }
    return last.isEmpty() ? QStringLiteral("AI result") : QStringLiteral("AI: ") + last;
}

LocalAIResponse MockLocalAIModel::generate(const LocalAIRequest& request, const CancellationToken& cancellation)
{
    cancellation.throwIfCancelled();
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    waitOrCancel(std::chrono::milliseconds(150), cancellation);
    const QString text = answer(request.userPrompt);
    LocalAIResponse response;
    if (request.responseFormat == AIResponseFormat::json)
        response.text = QString::fromUtf8(
            QJsonDocument(QJsonObject { { QStringLiteral("result"), text } }).toJson(QJsonDocument::Compact));
    else
        response.text = text;
    response.runtime = LocalAIRuntime::mock;
    response.modelID = QStringLiteral("mock-local-ai");
    response.elapsedMilliseconds = QDateTime::currentMSecsSinceEpoch() - start;
    return response;
}

} // namespace zavovoz
