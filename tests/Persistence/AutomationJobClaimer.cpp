// A worker process for the job queue's crash test. It claims due scheduled jobs of one project,
// one immediate transaction each, and writes the id of every job it claims as a line.
//   AutomationJobClaimer LIBRARY PROJECT OWNER LEASE_MS hold|finish [NOW_MS]
// "hold" keeps every lease it takes and then waits until it is killed; "finish" finishes each
// job it claims and exits once nothing is due. NOW_MS stands in for the clock.

#include "Persistence/Repository/ProjectRepository.h"
#include "Support/TimeStamps.h"
#include "Support/UuidText.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

using namespace zavovoz;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 6) {
        std::fprintf(stderr, "usage: AutomationJobClaimer LIBRARY PROJECT OWNER LEASE_MS hold|finish [NOW_MS]\n");
        return 2;
    }
    const ProjectRepository repository(ProjectRepository::Location::libraryFile, arguments[1]);
    const QUuid projectID = *UuidText::parse(arguments[2]);
    const QString owner = arguments[3];
    const qint64 leaseMilliseconds = arguments[4].toLongLong();
    const bool finish = arguments[5] == QLatin1String("finish");
    const std::optional<qint64> fixedNow
        = arguments.size() > 6 ? std::optional<qint64>(arguments[6].toLongLong()) : std::nullopt;
    ProjectDatabase database = repository.openProjectDatabase(repository.projectLocation(projectID).dbPath);
    for (;;) {
        const qint64 now = fixedNow.value_or(TimeStamps::nowMilliseconds());
        const std::optional<AutomationJob> claimed
            = ProjectRepository::withImmediateTransaction(database.connection(), [&](SqliteConnection& connection) {
                  return AutomationJobQueue::claimNextJob(
                      connection, now, owner, TimeStamps::fromMilliseconds(now + leaseMilliseconds));
              });
        if (!claimed)
            break;
        if (finish
            && !repository.automationJobQueue().finishAutomationJob(
                projectID, *claimed, TimeStamps::fromMilliseconds(now))) {
            std::fprintf(stderr, "lost the lease of %s\n", qPrintable(UuidText::format(claimed->id)));
            return 1;
        }
        std::printf("%s\n", qPrintable(UuidText::format(claimed->id)));
        std::fflush(stdout);
    }
    if (finish)
        return 0;
    std::printf("idle\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line); // holds its leases until killed
    return 0;
}
