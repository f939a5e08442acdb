#include "Support/SendOnceRequest.h"

#include <QNetworkRequest>

namespace zavovoz {

void SendOnceRequest::useOwnConnection(QNetworkRequest& request)
{
    // Closed after the answer, the connection is never offered to a later request (nor to the
    // request a redirect makes, which keeps this header).
    request.setRawHeader("Connection", "close");
}

} // namespace zavovoz
