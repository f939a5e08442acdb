// A Reddit step through the cloud's search: rendering the request and its preview, the step
// output of an answer, and the texts of failures, with a fake of the searching interface.
#include "Automation/AutomationAppConnector.h"
#include "Automation/AutomationAppConnectorError.h"
#include "Automation/AutomationRedditSearch.h"

#include "AppConnectionFixture.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPromise>

using namespace zavovoz;
using namespace zavovoz::test;

namespace {

using Connector = AutomationAppConnector;
using RedditInputKind = AutomationAppConnectorError::Kind;

// Answers each search with the posts it was given, or fails with the error it was given.
class FakeRedditSearching final : public AutomationRedditSearching {
public:
    QFuture<AutomationRedditSearchResponse> searchReddit(const AutomationRedditSearchRequest& request) override
    {
        requests.append(request);
        QPromise<AutomationRedditSearchResponse> promise;
        QFuture<AutomationRedditSearchResponse> future = promise.future();
        promise.start();
        if (failure)
            promise.setException(std::make_exception_ptr(*failure));
        else
            promise.addResult(answer);
        promise.finish();
        return future;
    }

    QList<AutomationRedditSearchRequest> requests;
    AutomationRedditSearchResponse answer;
    std::optional<AutomationRedditSearchError> failure;
};

class RedditSearch : public AppConnectionTest {
protected:
    AutomationAppRenderedRedditSearch renderSearch(
        const QHash<QString, QString>& inputs, const char* app = "reddit") const
    {
        return Connector::renderRedditSearch(appStep(QLatin1String(app), {}, inputs), trigger, {}, {}, workbook);
    }

    // Render, search and turn the answer into the output, or the failure into its text.
    QString run(const QHash<QString, QString>& inputs)
    {
        try {
            QFuture<AutomationRedditSearchResponse> found = searching.searchReddit(renderSearch(inputs).request);
            return Connector::redditSearchOutput(found.result());
        } catch (const std::exception& error) {
            return Connector::errorMessage(error, u"reddit");
        }
    }

    FakeRedditSearching searching;
};

TEST_F(RedditSearch, InputsBecomeTheSearchWithDefaults)
{
    const AutomationAppRenderedRedditSearch search = renderSearch({ { "query", " claude " } });
    EXPECT_EQ(search.request,
        (AutomationRedditSearchRequest {
            QStringLiteral("claude"), std::nullopt, QStringLiteral("relevance"), QStringLiteral("month"), 10 }));
    EXPECT_EQ(search.formattedInput,
        QStringLiteral("Reddit\nRequest: Search posts\nQuery: claude\nSubreddit: (empty)\nSort: (empty)\nTime: "
                       "(empty)\nLimit: (empty)"));
    EXPECT_EQ(renderSearch({ { "query", "q" }, { "subreddit", " startups " }, { "sort", " top " }, { "time", "all" },
                               { "limit", "+7" } })
                  .request,
        (AutomationRedditSearchRequest {
            QStringLiteral("q"), QStringLiteral("startups"), QStringLiteral("top"), QStringLiteral("all"), 7 }));
    EXPECT_EQ(renderSearch({ { "query", "q" }, { "limit", "100" } }).request.limit, 100);
}

TEST_F(RedditSearch, RefusedInputsAndOtherAppsReadAsTheirTexts)
{
    const struct {
        QHash<QString, QString> inputs;
        const char* text;
    } cases[] = {
        { {}, "Enter Query" },
        { { { "query", "q" }, { "sort", "Top" } }, "Enter valid Sort" },
        { { { "query", "q" }, { "time", "decade" } }, "Enter valid Time" },
        { { { "query", "q" }, { "limit", "0" } }, "Enter valid Limit" },
        { { { "query", "q" }, { "limit", "101" } }, "Enter valid Limit" },
        { { { "query", "q" }, { "limit", "2.5" } }, "Enter valid Limit" },
        { { { "query", "q" }, { "limit", "99999999999999999999" } }, "Enter valid Limit" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(run(c.inputs), QLatin1String(c.text));
    }
    EXPECT_TRUE(searching.requests.isEmpty());
    try {
        renderSearch({ { "query", "q" } }, "quorvane");
        ADD_FAILURE() << "a Quorvane step rendered as a Reddit search";
    } catch (const AutomationAppConnectorError& error) {
        EXPECT_EQ(error.kind(), RedditInputKind::unknownAction);
        EXPECT_EQ(Connector::redditErrorMessage(error), QStringLiteral("Choose a Reddit request"));
    }
}

TEST_F(RedditSearch, AnswersBecomeSortedJSONAndCloudFailuresTheirTexts)
{
    EXPECT_EQ(QJsonDocument::fromJson(run({ { "query", "q" } }).toUtf8()).object().value(QLatin1String("posts")),
        QJsonValue(QJsonArray()));
    searching.answer.posts = { { QStringLiteral("ada"), 1700000000.5, QStringLiteral("t3_1"), 4,
        QStringLiteral("/r/startups/1"), 12, QStringLiteral("body"), QStringLiteral("startups"),
        QStringLiteral("Title"), QStringLiteral("https://example.com/a") } };
    const QString output = run({ { "query", "q" } });
    EXPECT_LT(output.indexOf(QLatin1String("\"author\"")), output.indexOf(QLatin1String("\"created_utc\"")));
    EXPECT_TRUE(output.contains(QStringLiteral(R"("permalink": "\/r\/startups\/1")")));
    const QJsonObject post
        = QJsonDocument::fromJson(output.toUtf8()).object().value(QLatin1String("posts")).toArray().at(0).toObject();
    EXPECT_EQ(post.value(QLatin1String("created_utc")).toDouble(), 1700000000.5);
    EXPECT_EQ(post.value(QLatin1String("num_comments")).toInteger(), 4);
    EXPECT_EQ(searching.requests.last().query, QStringLiteral("q"));

    const struct {
        AutomationRedditSearchError error;
        const char* text;
    } failures[] = {
        { AutomationRedditSearchError::server(QStringLiteral("reddit_auth_expired"), QStringLiteral("x")),
            "Connect a Reddit account" },
        { AutomationRedditSearchError::server(QStringLiteral("reddit_not_connected"), QStringLiteral("x")),
            "Connect a Reddit account" },
        { AutomationRedditSearchError::server(QStringLiteral("reddit_scope_required"), QStringLiteral("x")),
            "Reconnect Reddit account" },
        { AutomationRedditSearchError::server(QStringLiteral("Reddit_auth_expired"), QStringLiteral("Try later")),
            "Try later" },
        { AutomationRedditSearchError::notConnected(QStringLiteral("Not signed in")),
            "Sign in to Zavovoz Cloud first" },
        { AutomationRedditSearchError::other(QStringLiteral("The connection was lost")), "The connection was lost" },
        { AutomationRedditSearchError::other(std::nullopt), "Reddit could not run" },
        // A service error without words reads as the app's fallback, not as an empty line.
        { AutomationRedditSearchError::server(QStringLiteral("internal"), QString()), "Reddit could not run" },
        { AutomationRedditSearchError::server(QStringLiteral("internal"), QStringLiteral("  ")),
            "Reddit could not run" },
        { AutomationRedditSearchError::other(QString()), "Reddit could not run" },
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.text);
        searching.failure = f.error;
        EXPECT_EQ(run({ { "query", "q" } }), QLatin1String(f.text));
    }
}

} // namespace
