#pragma once
// The rendered-page reader: loads the address in a fresh off-screen page (memory-only data),
// waits for the load to end (20 s at most), lets the page settle (0.7 s), and runs an
// extraction script whose JSON answer is formatted like the network reader's digest. Only
// http and https addresses. One read at a time; a second read while one runs is refused.
// Every way out stops the page and lets it go. Without a page factory the page is a fetched
// one (the page's HTML read and digested; no browser engine ships here). Main thread; nothing
// selects it by default.

#include "Automation/AutomationHeadlessPage.h"
#include "Automation/AutomationWebBrowsing.h"

#include <QObject>
#include <QPromise>
#include <QTimer>
#include <memory>

namespace zavovoz {

class WebKitAutomationWebBrowser final : public QObject,
                                         public AutomationWebBrowsing,
                                         private AutomationHeadlessPage::Delegate {
public:
    static constexpr int settleMilliseconds = 700;
    static const QString extractionScript;

    explicit WebKitAutomationWebBrowser(AutomationHeadlessPageFactory pageFactory = {},
        int loadTimeoutMilliseconds = timeoutMilliseconds, int settleDelayMilliseconds = settleMilliseconds,
        QObject* parent = nullptr);
    ~WebKitAutomationWebBrowser() override;

    QFuture<QString> browse(const QString& request) override;
    bool isReading() const { return m_page != nullptr; }

private:
    void pageDidFinishLoading() override;
    void pageDidFailLoading(std::exception_ptr error) override;
    // Ends the pending load once; later calls find none and change nothing.
    void finishLoad(std::exception_ptr error);
    void extractPage();
    void end(std::exception_ptr error);

    AutomationHeadlessPageFactory m_pageFactory;
    int m_loadTimeoutMilliseconds;
    int m_settleDelayMilliseconds;
    std::unique_ptr<AutomationHeadlessPage> m_page;
    std::shared_ptr<QPromise<QString>> m_promise;
    bool m_loadPending = false;
    QTimer m_timeout;
    QTimer m_settle;
};

} // namespace zavovoz
