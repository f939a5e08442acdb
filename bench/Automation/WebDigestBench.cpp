// The HTML page digest on large and hostile pages.
//
// Running it: build/bench/Automation/WebDigestBench
// DigestPlainPage/<MB> digests an ordinary page of that size; DigestUnclosedTags/<KB> a page
// of unclosed script, style, title, body, comment and anchor tags; DigestNestedTags/<KB> tags
// nested that deep. Each should grow with the size, not its square. RegexPassesUnclosedTags/<KB>
// runs the same hostile page through the lazy regular-expression passes the digest replaces,
// for comparison. Counters: cpu_ms (the thread's CPU time), peak_rss_mb (the process's peak).
#include "Automation/URLSessionAutomationWebBrowser.h"
#include "BenchSupport/BenchMeasures.h"

#include <benchmark/benchmark.h>

#include <QRegularExpression>

using namespace zavovoz;

namespace {

QString digestPlainPage(qsizetype bytes)
{
    QString page = QStringLiteral("<title>Big</title><body>");
    page.reserve(bytes + 64);
    const QString chunk = QStringLiteral("<p>word &amp; <a href=\"/l\">link</a> <b>bold</b> text</p>\n");
    while (page.size() < bytes)
        page += chunk;
    return page + QStringLiteral("</body>");
}

QString digestUnclosedPage(qsizetype bytes)
{
    QString page;
    const QString chunk = QStringLiteral("<a href=\"x\"><script <style <title <body <!-- << ");
    while (page.size() < bytes)
        page += chunk;
    return page;
}

QString digestNestedPage(qsizetype bytes)
{
    QString open;
    QString close;
    while (open.size() + close.size() < bytes) {
        open += QStringLiteral("<div><span>");
        close += QStringLiteral("</span></div>");
    }
    return open + QStringLiteral("deep") + close;
}

void digestRun(benchmark::State& state, const QString& page)
{
    double cpu = 0;
    for (auto _ : state) {
        cpu += BenchMeasures::threadCpuSecondsOf([&] {
            benchmark::DoNotOptimize(URLSessionAutomationWebBrowser::extract(page, QUrl(QStringLiteral("http://h/"))));
        });
    }
    state.counters["cpu_ms"] = cpu * 1000.0 / double(state.iterations());
    state.counters["peak_rss_mb"] = double(BenchMeasures::peakResidentBytes()) / (1024.0 * 1024.0);
}

void DigestPlainPage(benchmark::State& state) { digestRun(state, digestPlainPage(state.range(0) * 1024 * 1024)); }
BENCHMARK(DigestPlainPage)->Arg(1)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void DigestUnclosedTags(benchmark::State& state) { digestRun(state, digestUnclosedPage(state.range(0) * 1024)); }
BENCHMARK(DigestUnclosedTags)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void DigestNestedTags(benchmark::State& state) { digestRun(state, digestNestedPage(state.range(0) * 1024)); }
BENCHMARK(DigestNestedTags)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The passes as lazy patterns, for comparison only.
void RegexPassesUnclosedTags(benchmark::State& state)
{
    const QString page = digestUnclosedPage(state.range(0) * 1024);
    const QRegularExpression::PatternOptions options
        = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;
    const QList<QRegularExpression> patterns { QRegularExpression(QStringLiteral("<title[^>]*>(.*?)</title>"), options),
        QRegularExpression(QStringLiteral("<a\\b[^>]*href\\s*=\\s*[\"']([^\"']+)[\"'][^>]*>(.*?)</a>"), options),
        QRegularExpression(QStringLiteral("<script[^>]*>.*?</script>"), options),
        QRegularExpression(QStringLiteral("<style[^>]*>.*?</style>"), options),
        QRegularExpression(QStringLiteral("<!--.*?-->"), options),
        QRegularExpression(QStringLiteral("<[^>]+>"), options) };
    double cpu = 0;
    for (auto _ : state) {
        cpu += BenchMeasures::threadCpuSecondsOf([&] {
            for (const QRegularExpression& pattern : patterns) {
                QString copy = page;
                benchmark::DoNotOptimize(copy.replace(pattern, QStringLiteral(" ")));
            }
        });
    }
    state.counters["cpu_ms"] = cpu * 1000.0 / double(state.iterations());
}
BENCHMARK(RegexPassesUnclosedTags)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
