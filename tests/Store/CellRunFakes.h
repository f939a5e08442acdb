#pragma once
// Stand-ins for the store's cell runs: a URL checker the test answers by hand, and a local
// model that answers from a script and can hold an answer until the test lets it go.

#include "AI/LocalAIError.h"
#include "AI/LocalAIModel.h"
#include "CellRuns/CheckURLPerformer.h"
#include "Store/CellRuns/StoreCellRuns.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QSemaphore>
#include <QStringList>

#include <functional>
#include <memory>

namespace zavovoz::testing {

// Keeps every check until the test answers it; a check the test never answers stays out.
class HeldCheckURLPerformer final : public CheckURLPerforming {
public:
    void check(const QUrl& url, const CancellationToken&, std::function<void(const CheckURLOutcome&)> done) override
    {
        checks.append({ url.toString(), std::move(done) });
    }
    // Answers the oldest unanswered check.
    void answer(const CheckURLOutcome& outcome)
    {
        auto [url, done] = checks.takeFirst();
        answered.append(url);
        done(outcome);
    }
    QList<QPair<QString, std::function<void(const CheckURLOutcome&)>>> checks;
    QStringList answered;
};

// Answers each request with the next scripted text ("!" + text throws a runtime failure with
// that text); while `held` is set, a request waits for release() or its cancellation.
class ScriptedLocalAIModel final : public LocalAIModel {
public:
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) override
    {
        QString answer;
        {
            const QMutexLocker lock(&mutex);
            prompts.append(request.userPrompt);
            answer = script.isEmpty() ? QStringLiteral("answer") : script.takeFirst();
        }
        if (held) {
            while (!gate.tryAcquire(1, 20)) {
                if (cancellation.isCancelled())
                    throw GenerationCancelled();
            }
        }
        if (answer.startsWith(QLatin1Char('!')))
            throw LocalAIError::runtimeFailed(answer.mid(1));
        return LocalAIResponse { answer, LocalAIRuntime::mock, QStringLiteral("scripted"), 1 };
    }
    void release() { gate.release(); }
    QStringList requests()
    {
        const QMutexLocker lock(&mutex);
        return prompts;
    }

    QMutex mutex;
    QStringList script;
    QStringList prompts;
    std::atomic<bool> held = false;
    QSemaphore gate;
};

} // namespace zavovoz::testing
