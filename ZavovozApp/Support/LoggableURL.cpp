/*
 * Strips credentials from URLs, through QUrl's own parts for a parsed one and by pattern matching
 * for those quoted inside free text.
 */
#include "Support/LoggableURL.h"

#include <QRegularExpression>

#include <algorithm>

namespace zavovoz {

QString LoggableURL::of(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

QString LoggableURL::throughout(const QString& text)
{
    if (!text.contains(QLatin1String("://")))
        return text;
    // Cut by hand rather than through QUrl, so that a URL too broken to parse still loses
    // what follows its "@", "?" or "#".
    static const QRegularExpression urlPattern(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^\\s\"'<>]*"));
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = urlPattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const QStringView found = match.capturedView();
        // The pattern guarantees "://", so the search cannot fail; 3 is its length.
        const qsizetype authorityStart = found.indexOf(QLatin1String("://")) + 3;
        qsizetype authorityEnd = authorityStart;
        while (authorityEnd < found.size() && found[authorityEnd] != u'/' && found[authorityEnd] != u'?'
            && found[authorityEnd] != u'#')
            ++authorityEnd;
        const QStringView authority = found.mid(authorityStart, authorityEnd - authorityStart);
        QStringView rest = found.mid(authorityEnd);
        // A missing mark counts as the full length, so the earlier one wins: "/a?x#y" has marks at
        // 2 and 4 and becomes "/a".
        const qsizetype cut = std::min<qsizetype>(rest.indexOf(u'?') < 0 ? rest.size() : rest.indexOf(u'?'),
            rest.indexOf(u'#') < 0 ? rest.size() : rest.indexOf(u'#'));
        rest = rest.left(cut);
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += found.left(authorityStart);
        // Cutting at the last "@" drops a password that holds one itself: "u:p@q@host" leaves
        // "host". With no "@", -1 + 1 is 0 and the whole authority stays.
        result += authority.mid(authority.lastIndexOf(u'@') + 1);
        result += rest;
        copied = match.capturedEnd();
    }
    // Text after the last match, or all of it when nothing matched.
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace zavovoz
