#pragma once
// The off-screen page of the rendered-page reader on this stack, where no browser engine
// ships: loading fetches the page through the network reader's bounded road and digests its
// HTML, and the extraction script is answered with that digest as the script would give it
// (the text on one line, the links' addresses made absolute). The page's own scripts do not
// run. Main thread.

#include "Automation/AutomationHeadlessPage.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace zavovoz {

class FetchedHeadlessPage final : public QObject, public AutomationHeadlessPage {
public:
    // `clock`: the total deadline's, in milliseconds (the steady clock when none).
    explicit FetchedHeadlessPage(std::function<qint64()> clock = {});
    ~FetchedHeadlessPage() override;

    void setDelegate(Delegate* delegate) override;
    void load(const QUrl& url, int timeoutMilliseconds) override;
    void stopLoading() override;
    // The extraction's JSON text once the page has loaded; fails before.
    QFuture<QVariant> evaluate(const QString& script) override;

    // The extraction of a page's HTML, as JSON with the members title, url, text and links.
    static QString extractionJSON(const QString& html, const QUrl& url);

private:
    Delegate* m_delegate = nullptr;
    std::function<qint64()> m_clock;
    QFuture<QString> m_read;
    std::optional<QString> m_extraction;
};

} // namespace zavovoz
