#pragma once
// When the open project is saved without being asked: a library project 2 seconds after the
// last change (each change restarts the wait), a cloud project 5 seconds after the first
// change that found no autosave waiting, nothing while a cloud conflict is pending. After a
// failed background save it arms a retry, so unsaved edits never wait for the next edit.
// The waits count real time: each keeps a wall-clock deadline that a short timer re-checks,
// so a machine that slept past a deadline saves as it wakes.
// Owned by its store; main thread; the waits are QTimers bound to this object.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace zavovoz {

class CloudState;
class DirtyState;
class DocumentState;
class SaveTarget;
class StoreModels;

class AutosaveScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds localDelay { 2000 };
    static constexpr std::chrono::milliseconds cloudDelay { 5000 };
    static constexpr std::chrono::milliseconds retryDelay { 5000 };
    // How often a wait looks at the wall clock.
    static constexpr std::chrono::milliseconds wakeCheckInterval { 1000 };
    // Milliseconds since 1970.
    using WallClock = std::function<qint64()>;

    AutosaveScheduler(
        DocumentState& document, DirtyState& dirty, SaveTarget& save, StoreModels& models, CloudState& cloud);

    // Tests shorten the waits with this.
    void setDelays(std::chrono::milliseconds local, std::chrono::milliseconds cloud, std::chrono::milliseconds retry);
    // Tests replace the wall clock and the check interval with these.
    void setWallClock(WallClock clock, std::chrono::milliseconds checkInterval);

    // Arms, keeps or cancels the autosave according to the kind of project open.
    void scheduleAutosave();
    // A failed save of a library project: save again after the retry delay unless an
    // autosave is still waiting (the next edit restarts the ordinary wait anyway).
    void scheduleRetry();
    // The waiting autosave goes (saving on request replaces it).
    void cancelAutosave();
    // Forgets the handle without stopping the wait; the autosave still wakes and asks for a
    // save, which writes nothing when the project is no longer dirty.
    void clearAutosaveHandle();
    // An autosave waits (the store's autosave task handle is present).
    bool hasAutosaveTask() const { return m_hasHandle; }

signals:
    void autosaveTaskChanged();

private:
    enum class Kind { local, cloud };
    void arm(Kind kind, std::chrono::milliseconds delay);
    void wake();
    void startCheck(qint64 remainingMilliseconds);
    void setHasHandle(bool present);
    void runLocalAutosave();
    void runCloudAutosave();

    DocumentState& m_document;
    DirtyState& m_dirty;
    SaveTarget& m_save;
    StoreModels& m_models;
    CloudState& m_cloud;
    QTimer m_timer;
    Kind m_kind = Kind::local;
    bool m_hasHandle = false;
    std::chrono::milliseconds m_localDelay = localDelay;
    std::chrono::milliseconds m_cloudDelay = cloudDelay;
    std::chrono::milliseconds m_retryDelay = retryDelay;
    WallClock m_wallClock;
    std::chrono::milliseconds m_checkInterval = wakeCheckInterval;
    qint64 m_wallDeadline = 0;
    qint64 m_delayMilliseconds = 0;
    QElapsedTimer m_sinceArmed;
};

} // namespace zavovoz
