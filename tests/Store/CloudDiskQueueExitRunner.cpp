// A process for the exit test of the cloud's disk queue: enqueues one piece of work and ends at
// once. The work waits for the application object to go (up to 3 s) and then writes "gone"
// if it went while the work was still running, else "alive", to FILE.
//   CloudDiskQueueExitRunner FILE

#include "Store/Cloud/CloudDiskQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

using namespace zavovoz;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (application.arguments().size() < 2) {
        std::fprintf(stderr, "usage: CloudDiskQueueExitRunner FILE\n");
        return 2;
    }
    const QString path = application.arguments().at(1);
    CloudDiskQueue::shared().enqueue([path] {
        const QDeadlineTimer limit(3000);
        while (QCoreApplication::instance() && !limit.hasExpired())
            QThread::msleep(5);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QCoreApplication::instance() ? "alive" : "gone");
    });
    return 0;
}
