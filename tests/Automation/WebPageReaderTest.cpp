// Reading web pages: the HTML digest on fixture pages, the network reader against a fake
// site on 127.0.0.1 (character sets, failures, redirects, the refused schemes, the body cap,
// the search fallback), hostile pages, the mock, and the rendered-page reader's states over a
// fake page.
#include "Automation/AutomationWebBrowserError.h"
#include "Automation/MockAutomationWebBrowser.h"
#include "Automation/URLSessionAutomationWebBrowser.h"
#include "Automation/WebKitAutomationWebBrowser.h"
#include "Support/TransportError.h"
#include "TestSupport/FakeHttpServer.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QTcpServer>
#include <QUrlQuery>

using namespace zavovoz;

namespace {

using zavovoz::testing::FakeHttpServer;
using DigestBrowser = URLSessionAutomationWebBrowser;

// The digest text, or the description of the failure.
QString readPage(AutomationWebBrowsing& reader, const QString& request)
{
    QFuture<QString> future = reader.browse(request);
    EXPECT_TRUE(zavovoz::testing::waitForCondition([&] { return future.isFinished(); }, 20000));
    try {
        return future.result();
    } catch (const ZavovozError& error) {
        return QStringLiteral("failed: ") + error.description();
    }
}

TEST(HtmlDigest, TitleBodyAndText)
{
    const struct {
        const char* html;
        const char* title;
        const char* text;
    } cases[] = {
        { "<html><TITLE>Fish &amp; Chips</TITLE><body><p>One</p><P>Two</P></body></html>", "Fish & Chips",
            "One\n Two" },
        { "<p>No body</p><script>var x = '<b>hidden</b>';</script><style>p{}</style><noscript>n</noscript><!-- c "
          "-->Tail",
            "", "No body\n Tail" },
        { "<body>a<br>b<BR/>c<br  />d<h2>Head</h2>e</body>", "", "a\nb\nc\nd Head\ne" },
        { "<body><div>x</div>\n\n  \n<div>y</div>\t\t z</body>", "", "x\n y\n z" },
        { "<body>&amp;lt; &#65;&#66; &#55296; &#99999999999; &#x41; &nbsp;</body>", "",
            "< AB &#55296; &#99999999999; &#x41; &nbsp;" },
        { "<body>1 < 2 and <> stays</body>", "", "1 stays" },
        { "<title>never closed<body>text</body>", "", "text" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        const AutomationBrowserExtraction page
            = DigestBrowser::extract(QString::fromUtf8(c.html), QUrl(QStringLiteral("https://example.com/a b")));
        EXPECT_EQ(page.title, QString::fromUtf8(c.title));
        EXPECT_EQ(page.text, QString::fromUtf8(c.text));
        EXPECT_EQ(page.url, QStringLiteral("https://example.com/a%20b"));
    }
}

TEST(HtmlDigest, LinksAsWrittenFromTheFirstTwentyAnchors)
{
    const QString html
        = QStringLiteral(R"(<script>document.write('<a href="/in-script">Script link</a>')</script>)"
                         R"(<A class=x HREF = 'list?a=1&amp;b=2'>List <b>all</b></A>)"
                         R"(<a href=unquoted>Bare</a><a href="/img"><img src="i.png"></a><abbr href="x">not</abbr>)"
                         R"(<a href="//cdn.example/x" href2>Protocol</a>)");
    const QList<AutomationBrowserExtraction::Link> links = DigestBrowser::links(html);
    EXPECT_EQ(links,
        (QList<AutomationBrowserExtraction::Link> { { QStringLiteral("Script link"), QStringLiteral("/in-script") },
            { QStringLiteral("List all"), QStringLiteral("list?a=1&b=2") },
            { QStringLiteral("Protocol"), QStringLiteral("//cdn.example/x") } }));

    QString many;
    for (int i = 0; i < 25; ++i)
        many += QStringLiteral("<a href=\"/%1\">%2</a>").arg(i).arg(i == 3 ? QString() : QStringLiteral("L%1").arg(i));
    const QList<AutomationBrowserExtraction::Link> first = DigestBrowser::links(many);
    EXPECT_EQ(first.size(), 19); // twenty looked at, the empty one dropped
    EXPECT_EQ(first.last().href, QStringLiteral("/19"));

    AutomationBrowserExtraction page = DigestBrowser::extract(
        QStringLiteral("<title>T</title><body>") + many + QString(15000, u'w') + QStringLiteral("</body>"),
        QUrl(QStringLiteral("http://h/")));
    const QString digest = page.formattedOutput();
    EXPECT_TRUE(digest.startsWith(QStringLiteral("Browser result\nURL: http://h/\nTitle: T\n\nContent:\nL0 L1")));
    EXPECT_EQ(digest.count(QStringLiteral("\n- ")), 12);
    EXPECT_TRUE(digest.endsWith(QStringLiteral("- L12: /12")));
    EXPECT_LT(digest.size(), 14400);
    page.links.clear();
    EXPECT_TRUE(page.formattedOutput().endsWith(QStringLiteral("\n\nLinks:\n")));
}

TEST(HtmlDigest, HostilePagesCostTheirSizeOnly)
{
    // Unclosed tags that make backtracking patterns rescan the page from every one of them.
    QString unclosed;
    for (int i = 0; i < 200000; ++i)
        unclosed += QStringLiteral("<a href=\"x\"><script <style <title <body <!-- <<");
    const AutomationBrowserExtraction open = DigestBrowser::extract(unclosed, QUrl(QStringLiteral("http://h/")));
    EXPECT_TRUE(open.links.isEmpty());
    EXPECT_TRUE(open.title.isEmpty());

    QString nested;
    for (int i = 0; i < 500000; ++i)
        nested += QStringLiteral("<div><span>");
    nested += QStringLiteral("deep");
    for (int i = 0; i < 500000; ++i)
        nested += QStringLiteral("</span></div>");
    EXPECT_EQ(DigestBrowser::extract(nested, QUrl(QStringLiteral("http://h/"))).text, QStringLiteral("deep"));

    const qsizetype size = 50 * 1024 * 1024;
    QString large;
    large.reserve(size + 64);
    large += QStringLiteral("<title>Big</title><body>");
    const QString chunk = QStringLiteral("<p>word &amp; <a href=\"/l\">link</a></p>\n");
    while (large.size() < size)
        large += chunk;
    large += QStringLiteral("</body>");
    const AutomationBrowserExtraction big = DigestBrowser::extract(large, QUrl(QStringLiteral("http://h/")));
    EXPECT_EQ(big.title, QStringLiteral("Big"));
    EXPECT_EQ(big.links.size(), 20);
    EXPECT_TRUE(big.text.startsWith(QStringLiteral("word & link \n word & link \n")));
}

TEST(HtmlDigest, BytesDecodeByTheDeclaredSetThenUTF8ThenLatin1)
{
    EXPECT_EQ(DigestBrowser::decodeHTML("caf\xe9", QStringLiteral("windows-1252")), QStringLiteral("café"));
    EXPECT_EQ(DigestBrowser::decodeHTML("caf\xc3\xa9", QStringLiteral("us-ascii")), QStringLiteral("café"));
    EXPECT_EQ(DigestBrowser::decodeHTML("caf\xc3\xa9", QStringLiteral("no-such-set")), QStringLiteral("café"));
    EXPECT_EQ(DigestBrowser::decodeHTML("caf\xe9", std::nullopt), QStringLiteral("café"));
    EXPECT_EQ(DigestBrowser::decodeHTML("caf\xe9", QStringLiteral("utf-8")), QString());
}

TEST(WebRequests, AddressesSearchesAndTheMock)
{
    EXPECT_EQ(AutomationWebBrowsing::automationBrowserURL(QStringLiteral("example.com/path")),
        QUrl(QStringLiteral("https://example.com/path")));
    EXPECT_EQ(AutomationWebBrowsing::automationBrowserURL(QStringLiteral("ftp://files.example/x")).scheme(),
        QStringLiteral("ftp"));
    const QUrl search = AutomationWebBrowsing::automationBrowserURL(QStringLiteral("best fish+chips"));
    EXPECT_EQ(search.host(), QStringLiteral("html.duckduckgo.com"));
    EXPECT_EQ(search.path(), QStringLiteral("/html/"));
    EXPECT_EQ(
        QUrlQuery(search).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("best fish+chips"));
    EXPECT_EQ(MockAutomationWebBrowser::answer(QStringLiteral(" a b")),
        QStringLiteral("Browser result\nURL: https://search.example.com/search?q= a b\nTitle: Mock browser result\n\n"
                       "Content:\nMock browser response for  a b."));
}

class PageReader : public ::testing::Test {
protected:
    PageReader() { qputenv(AutomationWebBrowsing::searchURLVariable, server.baseURL().toString().toUtf8() + "/html/"); }
    ~PageReader() override { qunsetenv(AutomationWebBrowsing::searchURLVariable); }

    QString url(const char* path) const { return server.baseURL().toString() + QLatin1String(path); }

    FakeHttpServer server;
    URLSessionAutomationWebBrowser reader;
};

TEST_F(PageReader, ReadsPagesInTheirCharacterSetAndFollowsRedirects)
{
    server.answer("GET", QStringLiteral("/latin"),
        { 200, { { "Content-Type", "text/html; charset=\"windows-1252\"" } }, "<title>Caf\xe9</title>", 0 });
    server.answer(
        "GET", QStringLiteral("/plain"), { 200, { { "Content-Type", "text/html" } }, "<title>Caf\xe9</title>", 0 });
    server.answer("GET", QStringLiteral("/moved"), { 302, { { "Location", "/final" } }, {}, 0 });
    server.answer("GET", QStringLiteral("/final"), { 200, {}, "<body>Arrived</body>", 0 });
    server.answer("GET", QStringLiteral("/missing"), { 404, {}, "<body>secret detail</body>", 0 });
    server.answer("GET", QStringLiteral("/html/"), { 200, {}, "<title>Results</title>", 0 });

    EXPECT_TRUE(readPage(reader, url("/latin")).contains(QStringLiteral("Title: Café\n")));
    EXPECT_TRUE(readPage(reader, url("/plain")).contains(QStringLiteral("Title: Café\n")));
    EXPECT_EQ(readPage(reader, QStringLiteral("  ") + url("/moved") + QStringLiteral("\n")),
        QStringLiteral("Browser result\nURL: ") + url("/final")
            + QStringLiteral("\nTitle: \n\nContent:\nArrived\n\nLinks:\n"));
    EXPECT_EQ(readPage(reader, url("/missing")), QStringLiteral("failed: Browser request failed"));
    EXPECT_TRUE(readPage(reader, QStringLiteral("fish chips")).contains(QStringLiteral("Title: Results")));

    const FakeHttpServer::Request& first = server.requests().at(0);
    EXPECT_EQ(first.header("User-Agent"), URLSessionAutomationWebBrowser::userAgent.toUtf8());
    EXPECT_EQ(first.header("Accept"), URLSessionAutomationWebBrowser::accept.toUtf8());
    EXPECT_EQ(QUrlQuery(server.requests().last().query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
        QStringLiteral("fish chips"));
}

TEST_F(PageReader, RefusesBlankRequestsAndOtherSchemesBeforeReading)
{
    const struct {
        QString request;
        const char* failure;
    } cases[] = {
        { QStringLiteral(" \n "), "failed: Browser request is empty" },
        { QStringLiteral("file:///etc/passwd"), "failed: Browser can only read http and https pages" },
        { QStringLiteral("data:text/plain,hello"), "failed: Browser can only read http and https pages" },
        { QStringLiteral("localhost:%1").arg(server.baseURL().port()),
            "failed: Browser can only read http and https pages" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        EXPECT_EQ(readPage(reader, c.request), QLatin1String(c.failure));
    }
    EXPECT_TRUE(server.requests().isEmpty());

    // Nor does a redirect lead the reader to a local file.
    server.answer("GET", QStringLiteral("/to-file"), { 302, { { "Location", "file:///etc/passwd" } }, {}, 0 });
    const QString redirected = readPage(reader, url("/to-file"));
    EXPECT_FALSE(redirected.contains(QStringLiteral("root:")));
    EXPECT_FALSE(redirected.contains(QStringLiteral("URL: file:")));
}

TEST_F(PageReader, ReadsAtMostFiveMegabytesOfAPage)
{
    // The cap falls inside the two bytes of an "é"; what lies beyond it is never read.
    QByteArray page = "<body>caf\xc3\xa9 start ";
    page += QByteArray(URLSessionAutomationWebBrowser::maximumBodyBytes - page.size() - 1, 'a');
    page += "\xc3\xa9 <title>Beyond</title><a href=\"/after\">after</a>" + QByteArray(1024 * 1024, 'b') + "</body>";
    server.answer("GET", QStringLiteral("/huge"), { 200, {}, page, 0 });
    const QString digest = readPage(reader, url("/huge"));
    EXPECT_TRUE(digest.contains(QStringLiteral("Title: \n\nContent:\ncafé start aaaa")));
    EXPECT_TRUE(digest.endsWith(QStringLiteral("Links:\n")));
}

TEST_F(PageReader, APageThatKeepsTricklingEndsAtItsTotalDeadline)
{
    // One byte every 50 ms never falls silent for the 20-second time-out; the read still ends
    // three of them after its request.
    qint64 now = 0;
    URLSessionAutomationWebBrowser timed([&now] { return now; });
    server.answer("GET", QStringLiteral("/trickle"), { 200, {}, QByteArray(4000, 'a'), 0, false, 50 });
    QFuture<QString> future = timed.browse(url("/trickle"));
    ASSERT_TRUE(zavovoz::testing::waitForCondition([&] { return !server.requests().isEmpty(); }, 20000));
    now = 3 * AutomationWebBrowsing::timeoutMilliseconds - 1;
    zavovoz::testing::waitForCondition([] { return false; }, 300);
    EXPECT_FALSE(future.isFinished());
    now = 3 * AutomationWebBrowsing::timeoutMilliseconds;
    ASSERT_TRUE(zavovoz::testing::waitForCondition([&] { return future.isFinished(); }, 20000));
    try {
        future.result();
        ADD_FAILURE() << "the read did not fail";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::timedOut);
    }
}

TEST_F(PageReader, TransportFailuresKeepTheirOwnError)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort());
    closed.close();
    QFuture<QString> future = reader.browse(address);
    ASSERT_TRUE(zavovoz::testing::waitForCondition([&] { return future.isFinished(); }, 20000));
    EXPECT_THROW(future.result(), TransportError);
}

// A page that loads only when the test says so.
struct FakePageLog {
    int created = 0;
    int stopped = 0;
    bool alive = false;
    QList<QUrl> loads;
    AutomationHeadlessPage::Delegate* delegate = nullptr;
    QVariant scriptValue;
    QStringList scripts;
};

class FakeHeadlessPage final : public AutomationHeadlessPage {
public:
    explicit FakeHeadlessPage(FakePageLog& log)
        : m_log(log)
    {
        ++m_log.created;
        m_log.alive = true;
    }
    ~FakeHeadlessPage() override
    {
        m_log.alive = false;
        m_log.delegate = nullptr;
    }
    void setDelegate(Delegate* delegate) override { m_log.delegate = delegate; }
    void load(const QUrl& url, int) override { m_log.loads.append(url); }
    void stopLoading() override { ++m_log.stopped; }
    QFuture<QVariant> evaluate(const QString& script) override
    {
        m_log.scripts.append(script);
        QPromise<QVariant> promise;
        QFuture<QVariant> future = promise.future();
        promise.start();
        promise.addResult(m_log.scriptValue);
        promise.finish();
        return future;
    }

private:
    FakePageLog& m_log;
};

class RenderedPageReader : public ::testing::Test {
protected:
    static QString outcome(QFuture<QString>& future)
    {
        EXPECT_TRUE(zavovoz::testing::waitForCondition([&] { return future.isFinished(); }, 20000));
        try {
            future.waitForFinished(); // rethrows a failure
        } catch (const ZavovozError& error) {
            return QStringLiteral("failed: ") + error.description();
        }
        return future.isCanceled() ? QStringLiteral("cancelled") : future.result();
    }

    FakePageLog log;
};

TEST_F(RenderedPageReader, AFinishedLoadSettlesAndIsExtracted)
{
    WebKitAutomationWebBrowser reader([this] { return std::make_unique<FakeHeadlessPage>(log); }, 60000, 0);
    log.scriptValue = QStringLiteral(
        R"({"title":"T","url":"https://h/p","text":"one line","links":[{"text":"L","href":"https://h/l"}]})");
    QFuture<QString> future = reader.browse(QStringLiteral("h.example/p"));
    ASSERT_EQ(log.loads, QList<QUrl> { QUrl(QStringLiteral("https://h.example/p")) });
    log.delegate->pageDidFinishLoading();
    EXPECT_EQ(outcome(future),
        QStringLiteral("Browser result\nURL: https://h/p\nTitle: T\n\nContent:\none line\n\nLinks:\n- L: https://h/l"));
    EXPECT_EQ(log.scripts, QStringList { WebKitAutomationWebBrowser::extractionScript });
    EXPECT_FALSE(log.alive);
    EXPECT_GE(log.stopped, 1);
}

TEST_F(RenderedPageReader, EveryOtherEndingStopsAndReleasesThePage)
{
    const auto failingScript = [](FakePageLog& log) { log.scriptValue = QVariant(42); };
    const auto badJSON = [](FakePageLog& log) { log.scriptValue = QStringLiteral(R"({"title":"T"})"); };
    const struct {
        const char* name;
        int timeout;
        std::function<void(FakePageLog&, QFuture<QString>&)> act;
        const char* expected;
    } cases[] = {
        { "timeout", 1, [](FakePageLog&, QFuture<QString>&) {}, "failed: Browser request timed out" },
        { "navigation failure", 60000,
            [](FakePageLog& log, QFuture<QString>&) {
                log.delegate->pageDidFailLoading(std::make_exception_ptr(
                    TransportError(TransportError::Kind::connectionFailed, QStringLiteral("Host not found"))));
            },
            "failed: Host not found" },
        { "cancel while loading", 60000, [](FakePageLog&, QFuture<QString>& future) { future.cancel(); }, "cancelled" },
        { "script answer not text", 60000,
            [failingScript](FakePageLog& log, QFuture<QString>&) {
                failingScript(log);
                log.delegate->pageDidFinishLoading();
            },
            "failed: Browser response could not be extracted" },
        { "script answer not an extraction", 60000,
            [badJSON](FakePageLog& log, QFuture<QString>&) {
                badJSON(log);
                log.delegate->pageDidFinishLoading();
            },
            "failed: Browser extraction is missing its url" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log = FakePageLog();
        WebKitAutomationWebBrowser reader([this] { return std::make_unique<FakeHeadlessPage>(log); }, c.timeout, 0);
        QFuture<QString> future = reader.browse(QStringLiteral("http://h.example/"));
        c.act(log, future);
        EXPECT_EQ(outcome(future), QLatin1String(c.expected));
        EXPECT_FALSE(log.alive);
        EXPECT_GE(log.stopped, 1);
        EXPECT_FALSE(reader.isReading());
    }
}

TEST_F(RenderedPageReader, RefusesBeforeAnyPageExists)
{
    WebKitAutomationWebBrowser reader([this] { return std::make_unique<FakeHeadlessPage>(log); }, 60000, 0);
    QFuture<QString> blank = reader.browse(QStringLiteral("  "));
    EXPECT_EQ(outcome(blank), QStringLiteral("failed: Browser request is empty"));
    QFuture<QString> local = reader.browse(QStringLiteral("file:///etc/hosts"));
    EXPECT_EQ(outcome(local), QStringLiteral("failed: Browser can only read http and https pages"));
    EXPECT_EQ(log.created, 0);

    QFuture<QString> first = reader.browse(QStringLiteral("http://h.example/"));
    QFuture<QString> second = reader.browse(QStringLiteral("http://h.example/other"));
    EXPECT_EQ(outcome(second), QStringLiteral("failed: Browser request failed"));
    EXPECT_EQ(log.created, 1);
    first.cancel();
    EXPECT_EQ(outcome(first), QStringLiteral("cancelled"));

    QFuture<QString> orphan;
    {
        WebKitAutomationWebBrowser gone([this] { return std::make_unique<FakeHeadlessPage>(log); }, 60000, 0);
        orphan = gone.browse(QStringLiteral("http://h.example/"));
    }
    EXPECT_EQ(outcome(orphan), QStringLiteral("cancelled"));
    EXPECT_FALSE(log.alive);
}

} // namespace

// Without a page of its own the reader fetches the page and digests it as its script would
// answer: the text on one line, the links made absolute.
TEST_F(PageReader, RenderedReaderReadsAFetchedPageAsItsScriptAnswers)
{
    server.answer("GET", QStringLiteral("/dir/page"),
        { 200, {},
            "<title>T</title><body><p>one</p><svg><text>drawn</text></svg><p>two</p><CANVAS>painted</CANVAS>"
            "<a href=\"next\">Next</a></body>",
            0 });
    server.answer("GET", QStringLiteral("/gone"), { 404, {}, "", 0 });
    WebKitAutomationWebBrowser rendered({}, AutomationWebBrowsing::timeoutMilliseconds, 0);
    EXPECT_EQ(readPage(rendered, url("/dir/page")),
        QStringLiteral("Browser result\nURL: ") + url("/dir/page")
            + QStringLiteral("\nTitle: T\n\nContent:\none two Next\n\nLinks:\n- Next: ") + url("/dir/next"));
    EXPECT_EQ(readPage(rendered, url("/gone")), QStringLiteral("failed: Browser request failed"));
    EXPECT_FALSE(rendered.isReading());
}
