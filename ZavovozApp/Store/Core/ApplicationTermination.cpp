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
    m_waiters.append(done ? std::move(done) : [](bool) {});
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
    m_allStores = m_pending;
    askNext();
}

void ApplicationTermination::askNext()
{
    while (!m_pending.isEmpty()) {
        QPointer<SpreadsheetStore> store = m_pending.takeFirst();
        if (!store)
            continue;
        QPointer<ApplicationTermination> self(this);
        const qint64 turn = ++m_turn;
        // A store that goes away while it saves (its window closed under the quit) never
        // answers; it is passed over like one that was gone before its turn.
        m_storeGone = connect(store, &QObject::destroyed, this, [this, turn] {
            if (turn == m_turn)
                QTimer::singleShot(0, this, [this, turn] {
                    if (turn == m_turn)
                        askNext();
                });
        });
        store->prepareForTermination([self, turn](bool mayQuit) {
            if (!self || turn != self->m_turn)
                return;
            disconnect(self->m_storeGone);
            // The next store is asked one turn later, so a store that answers at once does
            // not nest every other store's quit inside its own call.
            QTimer::singleShot(0, self, [self, mayQuit, turn] {
                if (turn != self->m_turn)
                    return;
                if (!mayQuit) {
                    Logging::info(
                        "ApplicationTermination", QStringLiteral("quit cancelled: a store kept unsaved work"));
                    self->finish(Verdict::cancelled);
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
    ++m_turn;
    disconnect(m_storeGone);
    // The installer is one per process; any store still alive reaches it.
    SpreadsheetStore* owner = nullptr;
    for (const QPointer<SpreadsheetStore>& store : m_allStores) {
        if (store) {
            owner = store;
            break;
        }
    }
    if (!owner) {
        finish(Verdict::mayEnd);
        return;
    }
    QPointer<ApplicationTermination> self(this);
    owner->modelInstaller().shutdownWorker([self] {
        if (self)
            QTimer::singleShot(0, self, [self] { self->finish(Verdict::mayEnd); });
    });
}

void ApplicationTermination::finish(Verdict verdict)
{
    ++m_turn;
    disconnect(m_storeGone);
    m_running = false;
    m_pending.clear();
    m_allStores.clear();
    const QList<std::function<void(bool)>> waiters = std::exchange(m_waiters, {});
    for (const std::function<void(bool)>& waiter : waiters)
        waiter(verdict == Verdict::mayEnd);
}

} // namespace zavovoz
