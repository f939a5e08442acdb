// AI prompt cells below the store: the formula's forms, the input text and source hash, the
// fixed prompts with the one JSON repair, and the queue's ordered events and cancellation.
#include "AI/LocalAIError.h"
#include "CellRuns/AIExtractionService.h"
#include "CellRuns/AIJobQueue.h"
#include "CellRuns/AIPromptParser.h"
#include "CellRuns/CellRunSources.h"
#include "Model/AICellResult.h"
#include "Model/ModelDecodingError.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <atomic>

namespace zavovoz {
namespace {

CellRange range(const char* text) { return *CellRange::fromA1Range(QString::fromLatin1(text)); }

TEST(AIPromptParser, FormsOfTheFormula)
{
    struct Case {
        QString text;
        std::optional<AIPromptExpression> expected;
    };
    const QString l = QStringLiteral("\u201C");
    const QString r = QStringLiteral("\u201D");
    const QList<Case> cases = {
        { QStringLiteral("=AI.PROMPT(") + l + "Summarize" + r + ")", AIPromptExpression { "Summarize", {} } },
        { QStringLiteral("  =ai.prompt(") + l + "Summarize" + r + ", A1:B3, D2)  ",
            AIPromptExpression { "Summarize", { range("A1:B3"), range("D2") } } },
        { QStringLiteral("=AIPROMPT(Summarize, A1)"), AIPromptExpression { "Summarize", { range("A1") } } },
        { QStringLiteral("=AI.PROMPT(Summarize)"), std::nullopt },
        { QStringLiteral("=AI.PROMPT(") + l + "Say \\" + l + "hi\\" + r + r + ", A1)",
            AIPromptExpression { "Say " + l + "hi" + r, { range("A1") } } },
        { QStringLiteral("=AI.PROMPT(") + l + "Rate " + l + "good" + r + " or " + l + "bad" + r + r + ", B2)",
            AIPromptExpression { "Rate " + l + "good" + r + " or " + l + "bad" + r, { range("B2") } } },
        { QStringLiteral("=AI.PROMPT(") + l + "Summarize, A1)", AIPromptExpression { "Summarize", { range("A1") } } },
        { QStringLiteral("=AI.PROMPT(") + l + r + ", A1)", std::nullopt },
        { QStringLiteral("=AI.PROMPT(Summarize, A1,)"), std::nullopt },
        { QStringLiteral("=AI.PROMPT(Summarize, A1,,B2)"), std::nullopt },
        { QStringLiteral("=AI.PROMPT(Summarize, then list, A1)"), std::nullopt },
        { QStringLiteral("=AI.PROMPT(x, A1) + 1"), std::nullopt },
        { QStringLiteral("=AI.PROMPT(\"Total\", C2:A1)"), AIPromptExpression { "Total", { range("C2:A1") } } },
        { QStringLiteral("=SUM(A1)"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(AIPromptParser::parse(c.text), c.expected);
    }
}

TEST(CellRunSources, InputTextAndSourceHash)
{
    SpreadsheetSheet table;
    table.mutableCells().insert(CellAddress(1, 1), Cell::fromRawValue(QStringLiteral("42")));
    Cell formula(QStringLiteral("=A1*2"), QStringLiteral("84"));
    table.mutableCells().insert(CellAddress(2, 2), formula);
    EXPECT_EQ(CellRunSources::inputText({ range("A1") }, table), QStringLiteral("A1: 42"));
    // Corners in any order, missing cells as a bare label, computed values over raw text.
    EXPECT_EQ(CellRunSources::inputText({ range("C2:A1"), range("D9") }, table),
        QStringLiteral("A1: 42\nB1: \nC1: \nA2: \nB2: 84\nC2: \nD9: "));
    EXPECT_EQ(CellRunSources::inputText({}, table), QString());

    const QString raw = QStringLiteral("=AI.PROMPT(\"Total\", A1)");
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash((raw + "\n---\nA1: 42").toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(CellRunSources::sourceHash(raw, QStringLiteral("A1: 42")), expected);
    EXPECT_EQ(expected.size(), 64);
}

TEST(AICellResultJson, NeedsEveryKeyAndAKnownRuntime)
{
    const AICellResult result(QStringLiteral("h"), QStringLiteral("out"), QStringLiteral("m"), LocalAIRuntime::mock,
        QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_EQ(AICellResult::fromJson(result.toJson()), result);
    QJsonObject noDate = result.toJson();
    noDate.remove(QStringLiteral("generatedAt"));
    EXPECT_THROW(AICellResult::fromJson(noDate), ModelDecodingError);
    QJsonObject badRuntime = result.toJson();
    badRuntime.insert(QStringLiteral("runtime"), QStringLiteral("MOCK"));
    EXPECT_THROW(AICellResult::fromJson(badRuntime), ModelDecodingError);
}

// Answers from a script; "!text" fails with a Local AI error, "?" with some other error.
class ScriptModel final : public LocalAIModel {
public:
    explicit ScriptModel(QStringList answers)
        : script(std::move(answers))
    {
    }
    LocalAIResponse generate(const LocalAIRequest& request, const CancellationToken& cancellation) override
    {
        QString answer;
        {
            const QMutexLocker lock(&mutex);
            requests.append(request);
            answer = script.isEmpty() ? QStringLiteral("ok") : script.takeFirst();
        }
        if (answer == u"wait") {
            entered.release();
            while (!cancellation.isCancelled())
                QThread::msleep(2);
            throw GenerationCancelled();
        }
        if (answer.startsWith(u'!'))
            throw LocalAIError::runtimeFailed(answer.mid(1));
        if (answer == u"?")
            throw std::runtime_error("socket");
        return LocalAIResponse { answer, LocalAIRuntime::llamaCppServer, QStringLiteral("model-") + answer, 3 };
    }
    QList<LocalAIRequest> taken()
    {
        const QMutexLocker lock(&mutex);
        return requests;
    }
    QMutex mutex;
    QStringList script;
    QList<LocalAIRequest> requests;
    QSemaphore entered;
};

AIExtractionService extractionWith(const std::shared_ptr<ScriptModel>& model)
{
    return AIExtractionService(std::make_shared<LocalAIService>(model));
}

TEST(AIExtraction, PromptsAndTheOneJSONRepair)
{
    const AIExtractionInput plain { QStringLiteral("Sum up"), QStringLiteral("A1: 42"), QStringLiteral("   "),
        AIOutputMode::plainText, 64 };
    EXPECT_EQ(AIExtractionService::userPrompt(plain),
        QStringLiteral("Task:\nSum up\n\nOutput schema:\nPlain text cell value\n\nInput:\nA1: 42\n\n"
                       "Return only the cell value or JSON object requested."));
    EXPECT_EQ(AIExtractionService::systemPrompt().size(), 247);

    struct Case {
        const char* what;
        AIOutputMode mode;
        QString schema;
        QStringList answers;
        std::optional<QString> result; // none: invalidJSON
        qsizetype requests;
    };
    const QList<Case> cases = {
        { "plain text passes unchanged", AIOutputMode::plainText, {}, { "```**x**```" }, QStringLiteral("```**x**```"),
            1 },
        { "valid JSON passes", AIOutputMode::json, {}, { " {\"a\":1} " }, QStringLiteral(" {\"a\":1} "), 1 },
        { "prose is repaired", AIOutputMode::json, {}, { "It is 3", "[3]" }, QStringLiteral("[3]"), 2 },
        { "a bare number is repaired", AIOutputMode::json, QStringLiteral("{\"n\":\"number\"}"), { "3", "\"3\"" },
            std::nullopt, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto model = std::make_shared<ScriptModel>(c.answers);
        const AIExtractionService service = extractionWith(model);
        const AIExtractionInput input { QStringLiteral("Do"), QStringLiteral("A1: x"), c.schema, c.mode, 100 };
        if (c.result) {
            EXPECT_EQ(service.extract(input, {}).text, *c.result);
        } else {
            try {
                service.extract(input, {});
                ADD_FAILURE() << "no error";
            } catch (const LocalAIError& error) {
                EXPECT_EQ(error.errorCase(), LocalAIError::Case::invalidJSON);
                EXPECT_EQ(error.description(), QStringLiteral("The model returned a result the app could not read."));
            }
        }
        const QList<LocalAIRequest> requests = model->taken();
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_EQ(requests.first().maxOutputTokens, 100);
        EXPECT_EQ(requests.first().temperature, 0.0);
        EXPECT_EQ(requests.first().responseFormat,
            c.mode == AIOutputMode::json ? AIResponseFormat::json : AIResponseFormat::text);
        if (c.requests == 2) {
            const LocalAIRequest& repair = requests.at(1);
            EXPECT_EQ(repair.maxOutputTokens, 512);
            EXPECT_EQ(repair.responseFormat, AIResponseFormat::json);
            EXPECT_TRUE(repair.userPrompt.contains(QStringLiteral("Invalid response:\n") + c.answers.first()));
            EXPECT_TRUE(repair.userPrompt.endsWith(QStringLiteral("Expected schema:\n")
                + (c.schema.isEmpty() ? QStringLiteral("{\"result\":\"string|null\"}") : c.schema)));
        }
    }
}

// Runs the event loop until the condition holds; false after a generous bound.
bool waitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

AIJob job(qint64 row, const QString& instruction = QStringLiteral("Do"))
{
    return AIJob { QUuid::createUuid(), QUuid::createUuid(), std::nullopt, std::nullopt, CellAddress(row, 1),
        QStringLiteral("A%1: x").arg(row), instruction, {}, AIOutputMode::plainText,
        QStringLiteral("hash%1").arg(row) };
}

struct QueueRun {
    QList<AIJobResult> results;
    std::optional<bool> finishedCancelled;
};

TEST(AIJobQueue, EventsInOrderAndFailuresByKind)
{
    auto model = std::make_shared<ScriptModel>(QStringList { "one", "!Model gone", "?" });
    AIJobQueue queue(1, std::make_shared<AIExtractionService>(std::make_shared<LocalAIService>(model)));
    QueueRun run;
    queue.run(
        { job(1), job(2), job(3) }, [&](const AIJobResult& result) { run.results.append(result); },
        [&](bool cancelled) { run.finishedCancelled = cancelled; });
    ASSERT_TRUE(waitFor([&] { return run.finishedCancelled.has_value(); }));
    EXPECT_FALSE(*run.finishedCancelled);
    const QList<AIJobResult> expected = {
        AIJobResult::started(CellAddress(1, 1)),
        AIJobResult::success(CellAddress(1, 1), "one", "hash1", "model-one", LocalAIRuntime::llamaCppServer),
        AIJobResult::started(CellAddress(2, 1)),
        AIJobResult::failure(CellAddress(2, 1), "Model gone"),
        AIJobResult::started(CellAddress(3, 1)),
        AIJobResult::failure(CellAddress(3, 1), "Local AI could not finish this cell."),
    };
    EXPECT_EQ(run.results, expected);
    for (const LocalAIRequest& request : model->taken())
        EXPECT_EQ(request.maxOutputTokens, 512);
}

TEST(AIJobQueue, CancellingTheSecondJobStartsNoOther)
{
    auto model = std::make_shared<ScriptModel>(QStringList { "one", "wait" });
    AIJobQueue queue(1, std::make_shared<AIExtractionService>(std::make_shared<LocalAIService>(model)));
    QueueRun run;
    queue.run(
        { job(1), job(2), job(3), job(4), job(5) }, [&](const AIJobResult& result) { run.results.append(result); },
        [&](bool cancelled) { run.finishedCancelled = cancelled; });
    // The run waits for each result to be handled here, so the loop runs while it waits.
    ASSERT_TRUE(waitFor([&] { return model->entered.available() > 0; }));
    queue.cancel();
    ASSERT_TRUE(waitFor([&] { return run.finishedCancelled.has_value(); }));
    EXPECT_TRUE(*run.finishedCancelled);
    ASSERT_EQ(run.results.size(), 4);
    EXPECT_EQ(run.results.at(2), AIJobResult::started(CellAddress(2, 1)));
    EXPECT_EQ(run.results.at(3), AIJobResult::cancelled(CellAddress(2, 1)));
    EXPECT_EQ(model->taken().size(), 2);
}

TEST(AIJobQueue, EmptyAndCancelledRunsReportNothing)
{
    for (const bool cancelFirst : { false, true }) {
        auto model = std::make_shared<ScriptModel>(QStringList {});
        AIJobQueue queue(1, std::make_shared<AIExtractionService>(std::make_shared<LocalAIService>(model)));
        QueueRun run;
        if (cancelFirst)
            queue.cancel();
        queue.run(
            cancelFirst ? QList<AIJob> { job(1), job(2) } : QList<AIJob> {},
            [&](const AIJobResult& result) { run.results.append(result); },
            [&](bool cancelled) { run.finishedCancelled = cancelled; });
        ASSERT_TRUE(waitFor([&] { return run.finishedCancelled.has_value(); }));
        EXPECT_EQ(*run.finishedCancelled, cancelFirst);
        EXPECT_TRUE(run.results.isEmpty());
        EXPECT_TRUE(model->taken().isEmpty());
    }
}

} // namespace
} // namespace zavovoz
