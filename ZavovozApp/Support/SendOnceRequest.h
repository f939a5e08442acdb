#pragma once
// HTTP requests that reach their server at most once. Qt's network layer sends a request again
// when its connection closes before the answer begins, on a kept-alive connection the server
// was closing and on a fresh one alike; a model asked twice generates twice. The request goes
// on a connection of its own that is closed after its answer, and a body is handed over as a
// stream that cannot be read a second time, so a dropped connection fails the request instead.
// Any thread that owns the manager.

#include <QtGlobal>

class QByteArray;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace zavovoz {

class SendOnceRequest {
public:
    // The reply owns the body. A positive `readBufferBytes` caps what the network layer holds of
    // the answer before the caller reads it, from before the body goes out: no byte of the
    // answer comes in ahead of the cap.
    static QNetworkReply* post(
        QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& body, qint64 readBufferBytes = 0);
    // Adds what the reply holds to `body` while it stays within `limitBytes`. False once the
    // answer would pass it: `body` is then emptied and released; the caller aborts the reply
    // (after noting why: the abort reports the reply finished at once).
    static bool readWithin(QNetworkReply& reply, QByteArray& body, qint64 limitBytes);
    // For a request without a body (its own connection only; Qt may still repeat it once when
    // that connection drops before the answer).
    static void useOwnConnection(QNetworkRequest& request);
};

} // namespace zavovoz
