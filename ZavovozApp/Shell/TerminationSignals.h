#pragma once
// SIGTERM and SIGINT as a request to quit: the handler only writes a byte to a pipe, and the
// main thread's event loop turns it into quitRequested(), so the quit sequence runs with
// every save flushed. One per process, owned by main(); main thread only.

#include <QObject>

class QSocketNotifier;

namespace zavovoz {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    // Restores the default handlers.
    ~TerminationSignals() override;

signals:
    void quitRequested();

private:
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace zavovoz
