#include "Store/Core/ApplicationTermination.h"

#include "Store/Core/SpreadsheetStore.h"
#include "Support/Logging.h"

#include <QTimer>

namespace zavovoz {

ApplicationTermination::ApplicationTermination(QObject* parent)
    : QObject(parent)
{
}

void ApplicationTermination::requestTermination(
    const QList<SpreadsheetStore*>& stores, SpreadsheetStore* settingsStore, std::function<void(bool)> done)
{
    m_waiters.append(done ? std::move(done) : [](bool) { });
    // A second quit while saves are flushing must not end the process under them: it rides
    // on the running sequence and hears its answer.
    if (m_running)
        return;
    m_running = true;
    m_pending.clear();
    for (SpreadsheetStore* store : stores)
        m_pending.append(store);
    if (settingsStore)
        m_pending.append(settingsStore);
    m_workerOwner = settingsStore ? settingsStore : (stores.isEmpty() ? nullptr : stores.first());
    askNext();
}

void ApplicationTermination::askNext()
{
    while (!m_pending.isEmpty()) {
        QPointer<SpreadsheetStore> store = m_pending.takeFirst();
        if (!store)
            continue;
        QPointer<ApplicationTermination> self(this);
        store->prepareForTermination([self](bool mayQuit) {
            if (!self)
                return;
            // The next store is asked one turn later, so a store that answers at once does
            // not nest every other store's quit inside its own call.
            QTimer::singleShot(0, self, [self, mayQuit] {
                if (!mayQuit) {
                    Logging::info("ApplicationTermination", QStringLiteral("quit cancelled: a store kept unsaved work"));
                    self->finish(false);
                } else {
                    self->askNext();
                }
            });
        });
        return;
    }
    shutDownWorker();
}

void ApplicationTermination::shutDownWorker()
{
    if (!m_workerOwner) {
        finish(true);
        return;
    }
    QPointer<ApplicationTermination> self(this);
    m_workerOwner->modelInstaller().shutdownWorker([self] {
        if (self)
            QTimer::singleShot(0, self, [self] { self->finish(true); });
    });
}

void ApplicationTermination::finish(bool mayEnd)
{
    m_running = false;
    m_pending.clear();
    m_workerOwner.clear();
    const QList<std::function<void(bool)>> waiters = std::exchange(m_waiters, {});
    for (const std::function<void(bool)>& waiter : waiters)
        waiter(mayEnd);
}

} // namespace zavovoz
