/*
 * Makes a network manager whose parent depends on the calling thread.
 */
#include "Support/ExchangeNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QThread>

namespace zavovoz {

QNetworkAccessManager* ExchangeNetwork::make()
{
    QObject* const application = QCoreApplication::instance();
    // Qt requires parent and child to share a thread; otherwise the manager stays parentless.
    return new QNetworkAccessManager(
        application && QThread::currentThread() == application->thread() ? application : nullptr);
}

} // namespace zavovoz
