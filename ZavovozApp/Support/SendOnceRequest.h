#pragma once
// HTTP requests of the platform's network manager that reach their server once. Qt's network
// layer sends a request again when its connection closes before the answer begins, on a
// kept-alive connection the server was closing; a request on a connection of its own, closed
// after its answer, is never offered a connection the server may be closing. (An answer read
// from a peer goes through BoundedHTTPExchange, which sends its request once by its own way.)
// Any thread that owns the manager.

class QNetworkRequest;

namespace zavovoz {

class SendOnceRequest {
public:
    // For a request without a body (its own connection only; Qt may still repeat it once when
    // that connection drops before the answer).
    static void useOwnConnection(QNetworkRequest& request);
};

} // namespace zavovoz
