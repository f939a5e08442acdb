#pragma once
// What a web page reader took from one page: its title, absolute URL, readable text and
// links, with the digest text the readers return. A value; any thread.

#include <QByteArray>
#include <QList>
#include <QString>

namespace zavovoz {

struct AutomationBrowserExtraction {
    static constexpr qsizetype textLimit = 14000;
    static constexpr qsizetype linkLimit = 12;

    struct Link {
        QString text;
        QString href;

        friend bool operator==(const Link&, const Link&) = default;
    };

    QString title;
    QString url;
    QString text;
    QList<Link> links;

    // URL, title, at most 14000 characters of text and at most 12 links.
    QString formattedOutput() const;
    // From a JSON object with exactly the keys title, url, text and links (each link text and
    // href), all required; throws ZavovozError when it is not one.
    static AutomationBrowserExtraction fromJSON(const QByteArray& json);

    friend bool operator==(const AutomationBrowserExtraction&, const AutomationBrowserExtraction&) = default;
};

} // namespace zavovoz
