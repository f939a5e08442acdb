#pragma once
// A network manager for one exchange, made on the calling thread. Whoever makes it deletes it
// (deleteLater, from the reply's own signal) once the exchange has ended, and with it the thread
// the manager runs its connections on. One kept for a thread or the process would end only as
// the application does, while the process is already going. On the main thread it is a child of
// the application object, so one still going at the end goes with the application.

class QNetworkAccessManager;

namespace zavovoz {

class ExchangeNetwork {
public:
    static QNetworkAccessManager* make();
};

} // namespace zavovoz
