#pragma once
// An off-screen page that loads an address, runs its own scripts and answers a script of
// ours: what the rendered-page reader drives. No engine ships on this stack; tests give the
// reader a fake page. Main thread.

#include <QFuture>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>

namespace zavovoz {

class AutomationHeadlessPage {
public:
    // Told how a load ended; the first report decides, later ones are ignored by the reader.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void pageDidFinishLoading() = 0;
        virtual void pageDidFailLoading(std::exception_ptr error) = 0;
    };

    virtual ~AutomationHeadlessPage() = default;
    virtual void setDelegate(Delegate* delegate) = 0;
    virtual void load(const QUrl& url, int timeoutMilliseconds) = 0;
    virtual void stopLoading() = 0;
    // The script's value; fails with the page's own error.
    virtual QFuture<QVariant> evaluate(const QString& script) = 0;
};

using AutomationHeadlessPageFactory = std::function<std::unique_ptr<AutomationHeadlessPage>()>;

} // namespace zavovoz
