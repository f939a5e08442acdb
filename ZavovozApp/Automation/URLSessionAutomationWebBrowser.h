#pragma once
// Reads a page over the network and digests its HTML: only http and https addresses, at most
// 5 MB of body (the rest is not read), ended after 20 seconds of silence and at a total
// deadline of three of those for the page and its redirects, redirects never to a less safe
// scheme; the answer is counted as it comes off the socket (one bounded read). The digest is a fixed sequence of passes
// over the text, each linear in it, so hostile pages (huge, unclosed or deeply nested tags) cost no more than their
// size. The reader is main-thread and owns its network connections: a read still running when the reader goes is
// cancelled. Decoding and digesting run on the global thread pool.

#include "Automation/AutomationBrowserExtraction.h"
#include "Automation/AutomationWebBrowsing.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace zavovoz {

class URLSessionAutomationWebBrowser final : public AutomationWebBrowsing {
public:
    static constexpr qsizetype maximumBodyBytes = 5 * 1024 * 1024;
    static constexpr int maximumRedirects = 16;
    static constexpr int totalTimeouts = 3;
    static constexpr qsizetype linksExamined = 20;
    static inline const QString userAgent = QStringLiteral(
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) Zavovoz/1.0");
    static inline const QString accept
        = QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,text/plain;q=0.8,*/*;q=0.5");

    // `clock`: the total deadline's, in milliseconds (the steady clock when none).
    explicit URLSessionAutomationWebBrowser(std::function<qint64()> clock = {});
    ~URLSessionAutomationWebBrowser() override;

    QFuture<QString> browse(const QString& request) override;

    // What a read makes of the page's decoded HTML and final address; runs on the thread pool.
    using PageDigest = std::function<QString(const QString& html, const QUrl& url)>;
    // Reads the page at an http or https address through its redirects, as browse does, and
    // answers its digest; fails as browse does. The read is a child of `owner` and ends with
    // it; cancelling the future ends it too. Main thread.
    static QFuture<QString> read(
        const QUrl& url, QObject* owner, const std::function<qint64()>& clock, PageDigest digest);

    // The declared character set, else UTF-8, else (with none declared) ISO Latin 1; the empty
    // text when nothing decodes.
    static QString decodeHTML(const QByteArray& bytes, const std::optional<QString>& textEncodingName);

    // --- the digest; pure, any thread ---

    static AutomationBrowserExtraction extract(const QString& html, const QUrl& url);
    // The HTML with every element of that name (any letter case), from its opening tag to the
    // first closing tag after it, replaced by one space.
    static QString withoutElements(QStringView html, QLatin1String name);
    // Line breaks for <br> and the ends of block elements, a space for every other tag,
    // entities decoded, white space folded, no blank lines, trimmed.
    static QString htmlToText(QStringView html);
    // The first 20 anchors with a quoted href, those with text and href kept; hrefs as written.
    static QList<AutomationBrowserExtraction::Link> links(QStringView html);
    // &amp; &lt; &gt; &quot; &#39; &apos;, then decimal numeric entities.
    static QString decodeEntities(const QString& text);
    static QString decodeNumericEntities(const QString& text);
    // The character of a decimal entity's digits; none for a number that is not a Unicode scalar.
    static std::optional<QString> numericEntityCharacter(QStringView digits);

private:
    // The parent of the reads in progress: they end with the reader.
    std::unique_ptr<QObject> m_reads;
    std::function<qint64()> m_clock;
};

} // namespace zavovoz
