// The test response of a step: which of the running row, a hint, the response or the empty
// response with its request a test state shows, and with which texts and tones.
#include "AutomationEditor/AutomationActionInlineTestResponse.h"
#include "AutomationEditor/AutomationAppResponseInspector.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/Json/JSONResponseExplorer.h"
#include "DesignSystem/SheetLabel.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

using Status = AutomationActionTestStatus;
using Tone = SheetInlineHint::Tone;

struct Hint {
    QString text;
    Tone tone;
};

QList<Hint> hintsOf(const AutomationActionInlineTestResponse& response)
{
    QList<Hint> hints;
    for (SheetInlineHint* hint : response.hints()) {
        const Tone tone
            = hint->textLabel()->color() == SheetInlineHint::color(Tone::warning) ? Tone::warning : Tone::info;
        hints.append({ hint->textLabel()->text(), tone });
    }
    return hints;
}

AutomationActionTestStepLog stepLog(const QUuid& actionID, Status status, const QString& message,
    const std::optional<QString>& output, const std::optional<QString>& input = std::nullopt)
{
    AutomationActionTestStepLog log;
    log.id = QUuid::createUuid();
    log.actionID = actionID;
    log.status = status;
    log.message = message;
    log.output = output;
    log.renderedInput = input;
    return log;
}

TEST(InlineTestResponseTest, EachTestStateShowsItsOwnContent)
{
    const QUuid tested = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const auto reportWith = [&](Status status, const QString& message, QList<AutomationActionTestStepLog> steps) {
        AutomationActionTestReport report;
        report.id = QUuid::createUuid();
        report.actionID = tested;
        report.status = status;
        report.message = message;
        report.steps = std::move(steps);
        return report;
    };
    struct Case {
        const char* name;
        bool running;
        std::optional<AutomationActionTestReport> report;
        QList<Hint> hints;
        std::optional<QString> response; // the inspector's text, when a response shows
        std::optional<QString> request;
    };
    const QString unavailable = QStringLiteral("Test result is not available.");
    const QList<Case> cases = {
        { "running hides an earlier report", true, reportWith(Status::failed, QStringLiteral("Boom"), {}), {},
            std::nullopt, std::nullopt },
        { "no report", false, std::nullopt, { { unavailable, Tone::warning } }, std::nullopt, std::nullopt },
        { "no steps and a blank message", false, reportWith(Status::succeeded, QStringLiteral(" \n"), {}),
            { { unavailable, Tone::info } }, std::nullopt, std::nullopt },
        { "no steps, failed and blank", false, reportWith(Status::failed, QString(), {}),
            { { unavailable, Tone::warning } }, std::nullopt, std::nullopt },
        { "no steps, failed with a message", false, reportWith(Status::failed, QStringLiteral("  No sample\n"), {}),
            { { QStringLiteral("No sample"), Tone::warning } }, std::nullopt, std::nullopt },
        { "the later log of the step", false,
            reportWith(Status::succeeded, QString(),
                { stepLog(tested, Status::succeeded, QString(), QStringLiteral("first")),
                    stepLog(tested, Status::succeeded, QString(), QStringLiteral(" second\n")),
                    stepLog(other, Status::succeeded, QString(), QStringLiteral("other")) }),
            {}, QStringLiteral("second"), std::nullopt },
        { "the last log when none is the step's", false,
            reportWith(Status::succeeded, QString(),
                { stepLog(other, Status::succeeded, QString(), QStringLiteral("a")),
                    stepLog(other, Status::succeeded, QString(), QStringLiteral("b")) }),
            {}, QStringLiteral("b"), std::nullopt },
        { "a failed step with output shows its message above", false,
            reportWith(Status::failed, QString(),
                { stepLog(tested, Status::failed, QStringLiteral(" Status 500 "), QStringLiteral("body")) }),
            { { QStringLiteral("Status 500"), Tone::warning } }, QStringLiteral("body"), std::nullopt },
        { "a failed step with a blank message shows only the response", false,
            reportWith(Status::failed, QString(),
                { stepLog(tested, Status::failed, QStringLiteral(" "), QStringLiteral("body")) }),
            {}, QStringLiteral("body"), std::nullopt },
        { "a succeeded step never shows its message above", false,
            reportWith(Status::succeeded, QString(),
                { stepLog(tested, Status::succeeded, QStringLiteral("Sent"), QStringLiteral("body")) }),
            {}, QStringLiteral("body"), std::nullopt },
        { "a blank output with the request sent", false,
            reportWith(Status::succeeded, QString(),
                { stepLog(tested, Status::succeeded, QString(), QStringLiteral(" \n "),
                    QStringLiteral("\n GET /users \n")) }),
            { { QStringLiteral("No response data was returned."), Tone::info } }, std::nullopt,
            QStringLiteral("GET /users") },
        { "a failed empty step with a blank request", false,
            reportWith(Status::failed, QString(),
                { stepLog(tested, Status::failed, QStringLiteral("Timed out"), std::nullopt, QStringLiteral("  ")) }),
            { { QStringLiteral("Timed out"), Tone::warning } }, std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationActionInlineTestResponse response(c.running, c.report, AutomationActionKind::useAI, QString());
        EXPECT_EQ(response.showsRunningRow(), c.running);
        const QList<Hint> hints = hintsOf(response);
        ASSERT_EQ(hints.size(), c.hints.size());
        for (qsizetype i = 0; i < hints.size(); ++i) {
            EXPECT_EQ(hints.at(i).text, c.hints.at(i).text);
            EXPECT_EQ(hints.at(i).tone, c.hints.at(i).tone);
        }
        ASSERT_EQ(response.inspector() != nullptr, c.response.has_value());
        if (c.response) {
            ASSERT_NE(response.inspector()->textView(), nullptr);
            EXPECT_EQ(response.inspector()->textView()->toPlainText(), *c.response);
        }
        ASSERT_EQ(response.requestView() != nullptr, c.request.has_value());
        if (c.request) {
            EXPECT_EQ(response.requestView()->toPlainText(), *c.request);
            EXPECT_TRUE(response.requestView()->isReadOnly());
        }
    }
}

TEST(InlineTestResponseTest, TheResponseIsShownAsTheStepKindAndAppSuit)
{
    AutomationActionTestReport report;
    report.id = QUuid::createUuid();
    report.actionID = QUuid::createUuid();
    AutomationActionTestStepLog log;
    log.actionID = report.actionID;
    log.output = QStringLiteral(R"( {"b":1,"a":2} )");
    report.steps = { log };
    AutomationActionInlineTestResponse reddit(false, report, AutomationActionKind::app, QStringLiteral("reddit"));
    ASSERT_NE(reddit.inspector(), nullptr);
    EXPECT_NE(reddit.inspector()->tree(), nullptr);
    AutomationActionInlineTestResponse posthog(false, report, AutomationActionKind::app, QStringLiteral("posthog"));
    ASSERT_NE(posthog.inspector()->textView(), nullptr);
    EXPECT_EQ(posthog.inspector()->textView()->toPlainText(), QStringLiteral("{\n    \"a\": 2,\n    \"b\": 1\n}"));
}

} // namespace
} // namespace zavovoz::testing
