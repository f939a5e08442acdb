#pragma once
// The quit sequence of the application: every window store and then the settings store in
// turn finish their saves (prepareForTermination); a refusal cancels the quit; otherwise the
// local AI worker is shut down and the application may end. A request made while a sequence
// runs starts no second one: it waits for the running one and gets its answer.
// One per application, owned by the shell; main thread only. Stores are held weakly.

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

namespace zavovoz {

class SpreadsheetStore;

class ApplicationTermination : public QObject {
    Q_OBJECT
public:
    explicit ApplicationTermination(QObject* parent = nullptr);

    // `done` runs on the main thread with true when the application may end now, false when
    // the quit was cancelled. A store that is gone before its turn is passed over.
    void requestTermination(
        const QList<SpreadsheetStore*>& stores, SpreadsheetStore* settingsStore, std::function<void(bool mayEnd)> done);
    // A sequence runs.
    bool isTerminating() const { return m_running; }

private:
    void askNext();
    void shutDownWorker();
    enum class Verdict { cancelled, mayEnd };
    void finish(Verdict verdict);

    bool m_running = false;
    QList<QPointer<SpreadsheetStore>> m_pending; // stores still to ask, in order
    QList<QPointer<SpreadsheetStore>> m_allStores; // every store of the sequence
    QList<std::function<void(bool)>> m_waiters;
    qint64 m_turn = 0; // which store's answer is awaited; older answers are dropped
    QMetaObject::Connection m_storeGone;
};

} // namespace zavovoz
