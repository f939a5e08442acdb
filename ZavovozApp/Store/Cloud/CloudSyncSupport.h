#pragma once
// What the cloud sync of a store shares: running one blocking client call on the pool with
// its answer handed back on the main thread, the store's forms of the service's project and
// lock records, and how failures read (a lost sign-in, the user text). Main thread, except
// the call's work.

#include "Cloud/ZavovozCloudClientError.h"
#include "Cloud/ZavovozCloudProjectCache.h"
#include "Cloud/ZavovozCloudProjectRecords.h"
#include "Store/Models/ZavovozCloudActiveProject.h"
#include "Support/PoolTask.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zavovoz {

class CloudIdentityModel;
class CloudSignIn;

// Runs `work` on the global pool; `done` with its result, or `failed` with what it threw, on
// the main thread, and only while `context` lives (the wait for the result goes with it).
template <class Result>
void runCloudCall(QObject* context, std::function<Result()> work, std::function<void(Result)> done,
    std::function<void(std::exception_ptr)> failed)
{
    auto future = PoolTask::run(*QThreadPool::globalInstance(), std::move(work));
    auto* watcher = new QFutureWatcher<Result>(context);
    QPointer<QObject> guard(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, watcher,
        [watcher, future, guard, done = std::move(done), failed = std::move(failed)]() mutable {
            watcher->deleteLater();
            if (!guard)
                return;
            std::exception_ptr failure;
            std::optional<Result> result;
            try {
                result = future.result();
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                if (failed)
                    failed(failure);
            } else if (done) {
                done(std::move(*result));
            }
        });
    watcher->setFuture(future);
}

ZavovozCloudActiveProject activeCloudProject(const cloud::ZavovozCloudProjectSummary& summary);

// Keeps the account's project lists in step with a summary the service answered: an entry of
// the same project in either list takes it (merged, so details it lacks stay), and a project
// in neither list joins the cached one.
void recordCloudProjectSummary(CloudIdentityModel& identity, const cloud::ZavovozCloudProjectSummary& summary);

// The cache entry of the project at `version`, written on the cloud disk queue; a failed write
// leaves the previous entry. Nothing without a cache, or once `signIn` has no session: a
// signed-out account leaves no project on this computer.
void rememberCloudProject(const std::shared_ptr<const cloud::ZavovozCloudProjectCache>& cache, const QUuid& projectID,
    qint64 version, const Workbook& workbook, const CloudSignIn& signIn);
// The project's entry removed on the cloud disk queue, after every write asked for before.
void dropCachedCloudProject(
    const std::shared_ptr<const cloud::ZavovozCloudProjectCache>& cache, const QUuid& projectID);

// The name of a local recovery copy of the cloud project `name`: the name, " Recovery Copy " and
// the local time as "yyyy-MM-dd HH.mm.ss".
QString cloudRecoveryCopyName(const QString& name);

// A server answer of HTTP 401 or the code "auth_required" or "unauthorized", or the client's
// notConnected: the user must sign in again.
bool isLostCloudSignIn(const std::exception_ptr& failure);
// The failure's own sentence when it is a typed error with one, else `fallback`.
QString cloudFailureText(const std::exception_ptr& failure, const QString& fallback);
// The client's error, when the failure is one.
std::optional<cloud::ZavovozCloudClientError> cloudClientError(const std::exception_ptr& failure);

} // namespace zavovoz
