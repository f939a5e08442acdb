// The worker's command line and its line protocol, driven through the real program.

#include "WorkerHarness.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace zavovoz::testing;

namespace {

// Text that does not parse gives an empty object and no failure of its own, so a mistyped
// expectation shows up only as a mismatch with the worker's reply.
QJsonObject parsed(const char* json) { return QJsonDocument::fromJson(json).object(); }

// One command line the worker must refuse. The name becomes part of the test's name, so it has to
// be unique and made of letters, digits or underscores. The expected text leaves out the line
// feed, which the test adds.
struct BadCommandLine {
    const char* name;
    QStringList arguments;
    const char* standardError;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failure would show the parameter as raw bytes.
void PrintTo(const BadCommandLine& commandLine, std::ostream* stream) { *stream << commandLine.name; }

class WorkerCommandLineRefusal : public ::testing::TestWithParam<BadCommandLine> { };

// The input is left open here, so the worker has to end because of its arguments and not because
// its input ran out.
TEST_P(WorkerCommandLineRefusal, IsReportedOnStandardErrorWithStatusOne)
{
    WorkerSetup setup;
    WorkerProcess worker(GetParam().arguments, setup.environment);
    // Asserted first, because the status and the collected output mean something only once the
    // program has ended.
    ASSERT_TRUE(worker.waitForExit());
    EXPECT_TRUE(worker.exitedNormallyWith(1));
    // An exact comparison: the message, one line feed and nothing else.
    EXPECT_EQ(worker.standardError(), QByteArray(GetParam().standardError) + '\n');
    EXPECT_TRUE(worker.remainingOutput().isEmpty());
}

// Some rows also pin which complaint wins. With "--runtime x --model-path" the bad runtime is
// reported, although the model path lacks its value too. An unknown option is not reported itself;
// only the missing model path is. 9223372036854775808 is one more than a signed 64-bit integer can
// hold, so it is refused like text that is no number.
INSTANTIATE_TEST_SUITE_P(WorkerCommandLine, WorkerCommandLineRefusal,
    ::testing::Values(BadCommandLine { "NoArguments", {}, "Missing required argument: --model-path" },
        BadCommandLine { "ModelPathWithoutValue", { "--model-path" }, "Missing required argument: --model-path" },
        BadCommandLine { "RuntimeWithoutValue", { "--runtime" }, "Missing required argument: --runtime" },
        BadCommandLine { "OnlyAnUnknownOption", { "--verbose", "x" }, "Missing required argument: --model-path" },
        BadCommandLine { "ScriptWithoutValue", { "--model-path", "m", "--runtime-script" },
            "Missing required argument: --runtime-script" },
        BadCommandLine { "RuntimeInAnotherCase", { "--runtime", "LiteRTLM", "--model-path", "m" },
            "Invalid value for argument: --runtime" },
        BadCommandLine { "RuntimeTheWorkerDoesNotRun", { "--runtime", "mlxServer", "--model-path", "m" },
            "Invalid value for argument: --runtime" },
        BadCommandLine { "InvalidRuntimeBeforeAMissingValue", { "--runtime", "x", "--model-path" },
            "Invalid value for argument: --runtime" },
        BadCommandLine { "ContextZero", { "--model-path", "m", "--max-context-tokens", "0" },
            "Invalid value for argument: --max-context-tokens" },
        BadCommandLine { "ContextNegative", { "--model-path", "m", "--max-context-tokens", "-5" },
            "Invalid value for argument: --max-context-tokens" },
        BadCommandLine { "ContextFraction", { "--model-path", "m", "--max-context-tokens", "12.5" },
            "Invalid value for argument: --max-context-tokens" },
        BadCommandLine { "ContextLeadingSpace", { "--model-path", "m", "--max-context-tokens", " 5" },
            "Invalid value for argument: --max-context-tokens" },
        BadCommandLine { "ContextTrailingSpace", { "--model-path", "m", "--max-context-tokens", "5 " },
            "Invalid value for argument: --max-context-tokens" },
        BadCommandLine { "ContextExponent", { "--model-path", "m", "--max-context-tokens", "1e3" },
            "Invalid value for argument: --max-context-tokens" },
        BadCommandLine { "ContextLetters", { "--model-path", "m", "--max-context-tokens", "many" },
            "Invalid value for argument: --max-context-tokens" },
        BadCommandLine { "ContextTwoSigns", { "--model-path", "m", "--max-context-tokens", "++5" },
            "Invalid value for argument: --max-context-tokens" },
        BadCommandLine { "ContextBeyondRange", { "--model-path", "m", "--max-context-tokens", "9223372036854775808" },
            "Invalid value for argument: --max-context-tokens" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkerCommandLine, GoodCommandLinesStartAWorkerThatWritesNothingAndEndsWithItsInput)
{
    // "--verbose" must not swallow the word after it, or the model path would count as missing. A
    // known option does take the next word, even one that looks like an option: in "--model-path
    // --runtime" the path is "--runtime", otherwise the runtime would be refused for lack of a
    // value. One plus sign is accepted, a repeated option is no error, and 9223372036854775807 is
    // the largest signed 64-bit value.
    const QList<QStringList> commandLines = {
        { "--model-path", "m" },
        { "--verbose", "--model-path", "m" },
        { "--color", "blue", "--model-path", "m", "--model-path", "n" },
        { "--model-path", "--runtime" },
        { "--max-context-tokens", "+512", "--model-path", "m" },
        { "--max-context-tokens", "9223372036854775807", "--model-path", "", "--runtime", "llamaCppServer" },
    };
    for (const QStringList& arguments : commandLines) {
        // The rows share the same checks, so a failure needs the command line beside it to be told
        // apart.
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        WorkerSetup setup;
        WorkerProcess worker(arguments, setup.environment);
        // With no command sent, the end of the input is the one thing that tells this worker to
        // stop.
        worker.closeInput();
        ASSERT_TRUE(worker.waitForExit());
        EXPECT_TRUE(worker.exitedNormallyWith(0));
        EXPECT_TRUE(worker.remainingOutput().isEmpty());
        EXPECT_TRUE(worker.standardError().isEmpty());
    }
}

// One line in, the reply it gets (none for "cancel" and "shutdown", which the pong of a
// following ping shows).
struct LineCase {
    // Raw bytes rather than a QString, since one case carries the byte 0xff, which is not valid
    // UTF-8 and has to reach the worker unchanged.
    QByteArray line;
    const char* reply;
};

// One worker takes all the lines in turn, so the cases also show that an unreadable line neither
// stops it nor spoils the reply to the next one.
TEST(WorkerProtocol, EachLineGetsTheReplyItsCommandCalls)
{
    // This reply carries no id, even where the line had a usable one, as in {"id":3,"type":7}. An
    // error about a readable line does repeat the id, as the cases with 11, 12, 14 and 15 show.
    const char* unreadable = R"({"type":"error","message":"Local AI received a request it could not read."})";
    // Known fields are checked even when the command has no use for them: a ping with "stop":"END"
    // is unreadable, while an unknown "colour" is ignored and null counts as absent. An id may be
    // written 8.0 and comes back as 8, but 3.5 and 1e30 are refused. A "complete" needs both an id
    // and a user prompt: without the prompt the error names the id, without the id there is none
    // to name.
    const QList<LineCase> cases = {
        { R"({"type":"ping"})", R"({"type":"pong"})" },
        { R"({"id":3,"type":"ping"})", R"({"id":3,"type":"pong"})" },
        { R"(  {"type":"ping","id":4}  )", R"({"id":4,"type":"pong"})" },
        { "{\"type\":\"ping\",\"id\":5}\r", R"({"id":5,"type":"pong"})" },
        { R"({"id":6,"type":"ping","extra":{"deep":[1,2]},"colour":"blue"})", R"({"id":6,"type":"pong"})" },
        { R"({"id":7,"type":"ping","temperature":null,"stop":null,"responseFormat":null})",
            R"({"id":7,"type":"pong"})" },
        { R"({"id":null,"type":"ping"})", R"({"type":"pong"})" },
        { R"({"id":8.0,"type":"ping"})", R"({"id":8,"type":"pong"})" },
        { R"({"id":-9223372036854775808,"type":"ping"})", R"({"id":-9223372036854775808,"type":"pong"})" },
        { R"({"id":9,"type":"ping","responseFormat":"json","stop":["a","b"],"temperature":1})",
            R"({"id":9,"type":"pong"})" },
        { "{\"id\":10,\"type\":\"ping\",\"systemPrompt\":\"caf\xff\"}", R"({"id":10,"type":"pong"})" },
        { R"({"id":3})", unreadable },
        { R"({"id":3,"type":7})", unreadable },
        { R"({"id":"3","type":"ping"})", unreadable },
        { R"({"id":3.5,"type":"ping"})", unreadable },
        { R"({"id":1e30,"type":"ping"})", unreadable },
        { R"({"id":3,"type":"ping","stop":"END"})", unreadable },
        { R"({"id":3,"type":"ping","stop":["END",4]})", unreadable },
        { R"({"id":3,"type":"ping","temperature":"warm"})", unreadable },
        { R"({"id":3,"type":"ping","maxOutputTokens":12.5})", unreadable },
        { R"({"id":3,"type":"ping","responseFormat":"xml"})", unreadable },
        { R"({"id":3,"type":"ping","responseFormat":"Text"})", unreadable },
        { R"({"id":3,"type":"ping","userPrompt":42})", unreadable },
        { "", unreadable },
        { "    ", unreadable },
        { R"([{"type":"ping"}])", unreadable },
        { R"("ping")", unreadable },
        { R"({"type":"ping"} {"type":"ping"})", unreadable },
        { R"({"type":"ping")", unreadable },
        { R"({"id":11,"type":"Complete"})",
            R"({"id":11,"type":"error","message":"Local AI received an unknown command."})" },
        { R"({"type":"dance"})", R"({"type":"error","message":"Local AI received an unknown command."})" },
        { R"({"id":12,"type":""})", R"({"id":12,"type":"error","message":"Local AI received an unknown command."})" },
        { R"({"type":"cancel"})", nullptr },
        { R"({"id":13,"type":"cancel"})", nullptr },
        { R"({"id":14,"type":"complete","systemPrompt":"s"})",
            R"({"id":14,"type":"error","message":"Local AI received a request it could not read."})" },
        { R"({"type":"complete","systemPrompt":"s","userPrompt":"u"})", unreadable },
        { R"({"id":15,"type":"complete","systemPrompt":"s","userPrompt":"u"})",
            R"({"id":15,"type":"error","message":"Local AI model is not installed."})" },
    };
    WorkerSetup setup;
    // Nothing creates this file in the fresh folder, so the well-formed "complete" at the end of
    // the list gets the "not installed" error instead of starting a completion.
    WorkerProcess worker({ "--model-path", setup.path("missing.litertlm") }, setup.environment);
    // Far above the ids in the cases, so the pong of a fence cannot be mistaken for the reply to a
    // case. It is raised before use, which makes the first one 1001.
    qint64 fence = 1000;
    for (const LineCase& lineCase : cases) {
        SCOPED_TRACE(lineCase.line.toStdString());
        worker.send(lineCase.line);
        if (!lineCase.reply) {
            // Silence cannot be seen by waiting for it. The ping gives a definite end: whatever
            // the worker wrote for the command before that pong would be in the list.
            EXPECT_TRUE(worker.repliesBeforePong(++fence).isEmpty());
            continue;
        }
        // The raw text is kept because the size check below needs it; parsing alone would hide
        // extra spaces.
        const QByteArray raw = worker.nextLine();
        const QJsonObject reply = QJsonDocument::fromJson(raw).object();
        // Compared as objects, so the order of the keys in the reply does not matter.
        EXPECT_EQ(reply, parsed(lineCase.reply)) << raw.toStdString();
        // Compact: the text is the object written without any space between tokens.
        EXPECT_EQ(raw.size(), QJsonDocument(reply).toJson(QJsonDocument::Compact).size()) << raw.toStdString();
    }
    worker.closeInput();
    ASSERT_TRUE(worker.waitForExit());
    EXPECT_TRUE(worker.exitedNormallyWith(0));
    // Catches a second reply to the last case, which no later read in the loop would have met.
    EXPECT_TRUE(worker.remainingOutput().isEmpty());
}

TEST(WorkerProtocol, OversizeLinesAreReadWholeAndAnsweredOnce)
{
    WorkerSetup setup;
    WorkerProcess worker({ "--model-path", setup.modelPath() }, setup.environment);
    // 8 MiB, or 8388608 bytes, far more than one read from a pipe usually delivers, so the worker
    // has to join many pieces before it has the line.
    const QByteArray filler(8 * 1024 * 1024, 'x');
    worker.send(R"({"id":21,"type":"ping","padding":")" + filler + R"("})");
    EXPECT_EQ(worker.nextReply(), parsed(R"({"id":21,"type":"pong"})"));
    // Unreadable as a whole, however long: one error, and the next line is read afresh.
    worker.send(R"({"id":22,"type":"ping","padding":")" + filler);
    EXPECT_EQ(
        worker.nextReply(), parsed(R"({"type":"error","message":"Local AI received a request it could not read."})"));
    worker.send(R"({"id":23,"type":"ping"})");
    // Had the long line been cut into pieces, the leftovers would have been answered with more
    // errors, and one of those would be read here in place of the pong.
    EXPECT_EQ(worker.nextReply(), parsed(R"({"id":23,"type":"pong"})"));
    worker.closeInput();
    ASSERT_TRUE(worker.waitForExit());
    EXPECT_TRUE(worker.remainingOutput().isEmpty());
}

TEST(WorkerProtocol, TheLastLineCountsWithoutALineFeedAndTheEndOfInputEndsTheWorker)
{
    WorkerSetup setup;
    WorkerProcess worker({ "--model-path", setup.modelPath() }, setup.environment);
    // Written straight to the process so that the second ping is not followed by a line feed; only
    // the closing of the input marks its end.
    worker.process().write(R"({"id":1,"type":"ping"})"
                           "\n"
                           R"({"id":2,"type":"ping"})");
    // Closed before any reply is read, so the worker must still answer what it has already been
    // sent before it ends.
    worker.closeInput();
    EXPECT_EQ(worker.nextReply(), parsed(R"({"id":1,"type":"pong"})"));
    EXPECT_EQ(worker.nextReply(), parsed(R"({"id":2,"type":"pong"})"));
    ASSERT_TRUE(worker.waitForExit());
    EXPECT_TRUE(worker.exitedNormallyWith(0));
    EXPECT_TRUE(worker.remainingOutput().isEmpty());
}

TEST(WorkerProtocol, ShutdownEndsTheWorkerWithoutAReplyAndLaterLinesAreNotRead)
{
    WorkerSetup setup;
    WorkerProcess worker({ "--model-path", setup.modelPath() }, setup.environment);
    // All three lines go out in one call, so the last ping is on its way before the worker can act
    // on the shutdown. Sent separately, it might meet a pipe that is already closed.
    worker.send(R"({"id":1,"type":"ping"})"
                "\n"
                R"({"type":"shutdown","id":4})"
                "\n"
                R"({"id":2,"type":"ping"})");
    EXPECT_EQ(worker.nextReply(), parsed(R"({"id":1,"type":"pong"})"));
    // The input is still open at this point, so the end can come only from the shutdown command.
    ASSERT_TRUE(worker.waitForExit());
    EXPECT_TRUE(worker.exitedNormallyWith(0));
    // A pong for id 2 would be left over here if the worker had read on after the shutdown.
    EXPECT_TRUE(worker.remainingOutput().isEmpty());
}

} // namespace
