// A worker process for the resume test: it claims one interactive job of a project as a run of
// the app queue does, says so with a line "claimed ATTEMPT", and then keeps the job running
// until it is killed.
//   AutomationJobRunner LIBRARY PROJECT JOB OWNER NOW_MS
// NOW_MS stands in for the clock of the claim (the lease runs 600 s from it).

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
        std::fprintf(stderr, "usage: AutomationJobRunner LIBRARY PROJECT JOB OWNER NOW_MS\n");
        return 2;
    }
    const ProjectRepository repository(ProjectRepository::Location::libraryFile, arguments[1]);
    const std::optional<AutomationJob> claimed = repository.automationJobQueue().claimAutomationJob(
        *UuidText::parse(arguments[2]), *UuidText::parse(arguments[3]), arguments[4],
        TimeStamps::fromMilliseconds(arguments[5].toLongLong()), std::chrono::seconds(600));
    if (!claimed) {
        std::printf("not claimed\n");
        return 1;
    }
    std::printf("claimed %lld\n", static_cast<long long>(claimed->attemptCount));
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line); // the run goes on until the process is killed
    return 0;
}
