#pragma once
// The one holder of the local model's residency that the Local AI views watch. It stores and
// announces; it decides nothing. Main thread; other threads post their assignments.

#include "AI/LocalAIModelLoadState.h"

#include <QObject>

namespace zavovoz {

class LocalAIModelLoadMonitor : public QObject {
    Q_OBJECT

public:
    // Made on first use, on the main thread whoever asks first, starting at `unloaded`.
    static LocalAIModelLoadMonitor& shared();

    const LocalAIModelLoadState& state() const { return m_state; }
    // Every assignment is announced, an equal value too.
    void setState(const LocalAIModelLoadState& state);
    // Assigns on the main thread later, in the order of the calls; any thread.
    static void post(const LocalAIModelLoadState& state);

signals:
    void stateChanged(const zavovoz::LocalAIModelLoadState& state);

private:
    LocalAIModelLoadMonitor();

    LocalAIModelLoadState m_state = LocalAIModelLoadState::unloaded();
};

} // namespace zavovoz
