#include "Automation/URLSessionAutomationWebBrowser.h"

#include "Support/TextServices.h"

#include <limits>

namespace zavovoz {

// Each pass finds what its pattern would find, left to right without overlap, but by scanning:
// lazy patterns run by a regular-expression engine rescan the rest of the page from every
// unclosed tag, which turns a hostile page into hours of work.

namespace {

// White space as the patterns' \s reads it.
bool digestIsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c.isSpace();
}

bool digestIsWordCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

// The next occurrence of a needle at or after a position, remembering where there is none
// any more, so that repeated failing searches cost nothing.
class DigestFinder {
public:
    DigestFinder(QStringView text, QLatin1String needle, Qt::CaseSensitivity sensitivity)
        : m_text(text)
        , m_needle(needle)
        , m_sensitivity(sensitivity)
    {
    }

    qsizetype find(qsizetype from)
    {
        if (from >= m_noneFrom)
            return -1;
        if (m_lastFound >= 0 && from >= m_lastFrom && from <= m_lastFound)
            return m_lastFound;
        const qsizetype found = m_text.indexOf(m_needle, from, m_sensitivity);
        if (found < 0) {
            m_noneFrom = from;
            return -1;
        }
        m_lastFrom = from;
        m_lastFound = found;
        return found;
    }

private:
    QStringView m_text;
    QLatin1String m_needle;
    Qt::CaseSensitivity m_sensitivity;
    qsizetype m_noneFrom = std::numeric_limits<qsizetype>::max();
    qsizetype m_lastFrom = -1;
    qsizetype m_lastFound = -1;
};

struct DigestElement {
    qsizetype start; // the "<"
    qsizetype contentStart; // after the opening tag's ">"
    qsizetype contentEnd; // the closing tag's "<"
    qsizetype end; // after the closing tag
};

// The first <name...>...</name> at or after `from`. When the first opening tag there has no
// ">" or no closing tag after it, no later one has either, so the search ends.
std::optional<DigestElement> digestElement(
    QStringView text, qsizetype from, QLatin1String open, QLatin1String close, DigestFinder& closes)
{
    const qsizetype start = text.indexOf(open, from, Qt::CaseInsensitive);
    if (start < 0)
        return std::nullopt;
    const qsizetype greater = text.indexOf(u'>', start + open.size());
    if (greater < 0)
        return std::nullopt;
    const qsizetype closing = closes.find(greater + 1);
    if (closing < 0)
        return std::nullopt;
    return DigestElement { start, greater + 1, closing, closing + close.size() };
}

// Every element of that kind, and every comment, replaced by one space.
QString digestRemoveElements(QStringView text, QLatin1String open, QLatin1String close)
{
    QString out;
    out.reserve(text.size());
    DigestFinder closes(text, close, Qt::CaseInsensitive);
    qsizetype position = 0;
    while (true) {
        std::optional<DigestElement> element;
        if (open == QLatin1String("<!--")) {
            const qsizetype start = text.indexOf(open, position);
            const qsizetype closing = start < 0 ? -1 : closes.find(start + open.size());
            if (closing >= 0)
                element = DigestElement { start, start + open.size(), closing, closing + close.size() };
        } else {
            element = digestElement(text, position, open, close, closes);
        }
        if (!element)
            break;
        out += text.mid(position, element->start - position);
        out += QLatin1Char(' ');
        position = element->end;
    }
    out += text.mid(position);
    return out;
}

std::optional<QStringView> digestFirstContent(QStringView text, QLatin1String open, QLatin1String close)
{
    DigestFinder closes(text, close, Qt::CaseInsensitive);
    const std::optional<DigestElement> element = digestElement(text, 0, open, close, closes);
    if (!element)
        return std::nullopt;
    return text.mid(element->contentStart, element->contentEnd - element->contentStart);
}

// <br>, <br/>, <br  /> in any letter case: one line feed each.
QString digestLineBreakTags(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype position = 0;
    qsizetype search = 0;
    while (true) {
        const qsizetype start = text.indexOf(QLatin1String("<br"), search, Qt::CaseInsensitive);
        if (start < 0)
            break;
        qsizetype j = start + 3;
        while (j < text.size() && digestIsSpace(text.at(j)))
            ++j;
        if (j < text.size() && text.at(j) == u'/')
            ++j;
        if (j >= text.size() || text.at(j) != u'>') {
            search = start + 1;
            continue;
        }
        out += text.mid(position, start - position);
        out += QLatin1Char('\n');
        position = search = j + 1;
    }
    out += text.mid(position);
    return out;
}

// The closing tags of block elements: one line feed each.
QString digestBlockEnds(QStringView text)
{
    static const QLatin1String names[] = { QLatin1String("p"), QLatin1String("div"), QLatin1String("li"),
        QLatin1String("h1"), QLatin1String("h2"), QLatin1String("h3"), QLatin1String("h4"), QLatin1String("h5"),
        QLatin1String("h6"), QLatin1String("tr"), QLatin1String("section"), QLatin1String("article"),
        QLatin1String("header"), QLatin1String("footer"), QLatin1String("main"), QLatin1String("aside") };
    QString out;
    out.reserve(text.size());
    qsizetype position = 0;
    qsizetype search = 0;
    while (true) {
        const qsizetype start = text.indexOf(QLatin1String("</"), search);
        if (start < 0)
            break;
        qsizetype end = -1;
        for (const QLatin1String name : names) {
            const qsizetype after = start + 2 + name.size();
            if (after < text.size() && text.at(after) == u'>'
                && text.mid(start + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                end = after + 1;
                break;
            }
        }
        if (end < 0) {
            search = start + 1;
            continue;
        }
        out += text.mid(position, start - position);
        out += QLatin1Char('\n');
        position = search = end;
    }
    out += text.mid(position);
    return out;
}

// Every other tag: "<", at least one character that is not ">", then ">": one space.
QString digestOtherTags(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype position = 0;
    qsizetype search = 0;
    while (true) {
        const qsizetype start = text.indexOf(u'<', search);
        if (start < 0 || start + 1 >= text.size())
            break;
        if (text.at(start + 1) == u'>') {
            search = start + 1;
            continue;
        }
        const qsizetype end = text.indexOf(u'>', start + 2);
        if (end < 0)
            break;
        out += text.mid(position, start - position);
        out += QLatin1Char(' ');
        position = search = end + 1;
    }
    out += text.mid(position);
    return out;
}

// Runs of spaces, tabs, carriage returns, form feeds and vertical tabs: one space.
QString digestFoldSpaces(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        const bool space = c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v';
        if (space) {
            if (!inRun)
                out += QLatin1Char(' ');
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

// A line feed, any white space and further line feeds: one line feed.
QString digestFoldBlankLines(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != u'\n') {
            out += c;
            ++i;
            continue;
        }
        qsizetype runEnd = i + 1;
        qsizetype lastLineFeed = -1;
        while (runEnd < text.size() && digestIsSpace(text.at(runEnd))) {
            if (text.at(runEnd) == u'\n')
                lastLineFeed = runEnd;
            ++runEnd;
        }
        out += QLatin1Char('\n');
        i = lastLineFeed >= 0 ? lastLineFeed + 1 : i + 1;
    }
    return out;
}

// Every occurrence replaced in one pass into a new text: QString::replace moves the rest of a
// page once per thousand shorter replacements, which grows with the square of the page.
QString digestReplaceAll(const QString& text, QLatin1String before, QChar after)
{
    qsizetype found = text.indexOf(before);
    if (found < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype position = 0;
    while (found >= 0) {
        out += QStringView(text).mid(position, found - position);
        out += after;
        position = found + before.size();
        found = text.indexOf(before, position);
    }
    out += QStringView(text).mid(position);
    return out;
}

struct DigestAnchor {
    QStringView href;
    QStringView inner;
    qsizetype end;
};

// An href attribute at `h` inside the opening tag that starts at `start`, whose first ">" is
// `greater`: =, a quote, the value up to the next quote, and then the tag's ">" and a "</a>".
std::optional<DigestAnchor> digestAnchorAt(QStringView text, qsizetype h, qsizetype greater, DigestFinder& closes)
{
    qsizetype j = h + 4;
    while (j < text.size() && digestIsSpace(text.at(j)))
        ++j;
    if (j >= text.size() || text.at(j) != u'=')
        return std::nullopt;
    ++j;
    while (j < text.size() && digestIsSpace(text.at(j)))
        ++j;
    if (j >= text.size() || (text.at(j) != u'"' && text.at(j) != u'\''))
        return std::nullopt;
    const qsizetype valueStart = ++j;
    while (j < text.size() && text.at(j) != u'"' && text.at(j) != u'\'')
        ++j;
    if (j == valueStart || j >= text.size())
        return std::nullopt;
    // Up to the tag's first ">" nothing is a ">", so a value that ends before it ends the tag there.
    const qsizetype tagEnd = j + 1 <= greater ? greater : text.indexOf(u'>', j + 1);
    if (tagEnd < 0)
        return std::nullopt;
    const qsizetype closing = closes.find(tagEnd + 1);
    if (closing < 0)
        return std::nullopt;
    return DigestAnchor { text.mid(valueStart, j - valueStart), text.mid(tagEnd + 1, closing - tagEnd - 1),
        closing + 4 };
}

} // namespace

AutomationBrowserExtraction URLSessionAutomationWebBrowser::extract(const QString& html, const QUrl& url)
{
    AutomationBrowserExtraction extraction;
    if (const std::optional<QStringView> title
        = digestFirstContent(html, QLatin1String("<title"), QLatin1String("</title>")))
        extraction.title = htmlToText(*title);
    extraction.links = links(html);
    QString stripped = digestRemoveElements(html, QLatin1String("<script"), QLatin1String("</script>"));
    stripped = digestRemoveElements(stripped, QLatin1String("<style"), QLatin1String("</style>"));
    stripped = digestRemoveElements(stripped, QLatin1String("<noscript"), QLatin1String("</noscript>"));
    stripped = digestRemoveElements(stripped, QLatin1String("<!--"), QLatin1String("-->"));
    const std::optional<QStringView> body
        = digestFirstContent(stripped, QLatin1String("<body"), QLatin1String("</body>"));
    extraction.text = htmlToText(body ? *body : QStringView(stripped));
    extraction.url = url.toString(QUrl::FullyEncoded);
    return extraction;
}

QString URLSessionAutomationWebBrowser::withoutElements(QStringView html, QLatin1String name)
{
    const QByteArray open = QByteArrayLiteral("<") + QByteArray(name.data(), name.size());
    const QByteArray close = QByteArrayLiteral("</") + QByteArray(name.data(), name.size()) + '>';
    return digestRemoveElements(html, QLatin1String(open), QLatin1String(close));
}

QString URLSessionAutomationWebBrowser::htmlToText(QStringView html)
{
    QString text = digestLineBreakTags(html);
    text = digestBlockEnds(text);
    text = digestOtherTags(text);
    text = decodeEntities(text);
    text = digestFoldSpaces(text);
    text = digestFoldBlankLines(text);
    return TextServices::trimmed(text);
}

QList<AutomationBrowserExtraction::Link> URLSessionAutomationWebBrowser::links(QStringView html)
{
    QList<AutomationBrowserExtraction::Link> found;
    DigestFinder closes(html, QLatin1String("</a>"), Qt::CaseInsensitive);
    DigestFinder greaters(html, QLatin1String(">"), Qt::CaseSensitive);
    qsizetype search = 0;
    qsizetype examined = 0;
    while (examined < linksExamined) {
        const qsizetype start = html.indexOf(QLatin1String("<a"), search, Qt::CaseInsensitive);
        if (start < 0)
            break;
        if (start + 2 < html.size() && digestIsWordCharacter(html.at(start + 2))) {
            search = start + 1;
            continue;
        }
        const qsizetype greater = greaters.find(start + 2);
        if (greater < 0)
            break;
        // The attribute text is matched greedily: the last href that completes an anchor wins.
        std::optional<DigestAnchor> anchor;
        qsizetype h
            = greater - 4 >= start + 2 ? html.lastIndexOf(QLatin1String("href"), greater - 4, Qt::CaseInsensitive) : -1;
        while (h >= start + 2 && !anchor) {
            anchor = digestAnchorAt(html, h, greater, closes);
            h = h - 1 >= start + 2 ? html.lastIndexOf(QLatin1String("href"), h - 1, Qt::CaseInsensitive) : -1;
        }
        if (!anchor) {
            // Every later "<a" before this ">" looks at fewer of the same attributes: none matches.
            search = greater + 1;
            continue;
        }
        ++examined;
        search = anchor->end;
        const QString text = htmlToText(anchor->inner);
        const QString href = TextServices::trimmed(decodeEntities(anchor->href.toString()));
        if (!text.isEmpty() && !href.isEmpty())
            found.append({ text, href });
    }
    return found;
}

QString URLSessionAutomationWebBrowser::decodeEntities(const QString& text)
{
    QString decoded = digestReplaceAll(text, QLatin1String("&amp;"), u'&');
    decoded = digestReplaceAll(decoded, QLatin1String("&lt;"), u'<');
    decoded = digestReplaceAll(decoded, QLatin1String("&gt;"), u'>');
    decoded = digestReplaceAll(decoded, QLatin1String("&quot;"), u'"');
    decoded = digestReplaceAll(decoded, QLatin1String("&#39;"), u'\'');
    decoded = digestReplaceAll(decoded, QLatin1String("&apos;"), u'\'');
    return decodeNumericEntities(decoded);
}

QString URLSessionAutomationWebBrowser::decodeNumericEntities(const QString& text)
{
    qsizetype start = text.indexOf(QLatin1String("&#"));
    if (start < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype position = 0;
    while (start >= 0) {
        qsizetype j = start + 2;
        while (j < text.size() && text.at(j) >= u'0' && text.at(j) <= u'9')
            ++j;
        if (j > start + 2 && j < text.size() && text.at(j) == u';') {
            if (const std::optional<QString> character
                = numericEntityCharacter(QStringView(text).mid(start + 2, j - start - 2))) {
                out += QStringView(text).mid(position, start - position);
                out += *character;
                position = j + 1;
            }
            start = text.indexOf(QLatin1String("&#"), j + 1);
        } else {
            start = text.indexOf(QLatin1String("&#"), start + 1);
        }
    }
    out += QStringView(text).mid(position);
    return out;
}

std::optional<QString> URLSessionAutomationWebBrowser::numericEntityCharacter(QStringView digits)
{
    bool ok = false;
    const uint value = digits.toUInt(&ok, 10);
    if (!ok || value >= 0x110000 || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    const char32_t scalar = value;
    return QString::fromUcs4(&scalar, 1);
}

} // namespace zavovoz
