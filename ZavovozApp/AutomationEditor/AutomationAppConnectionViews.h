#pragma once
// The connection setups of an app step: the Quorvane API key, the PostHog credentials (the
// query credential for the event fetch, the capture credential for the other requests) and the
// Reddit account link. What they type and show lives in the form's state; they save through
// the form's store. Secret fields are password fields and a saved secret is never read back
// into one. A close button shows only with an `onCancel`. Owned by their Qt parent; main thread.

#include "Cloud/ZavovozCloudSharingRecords.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

namespace zavovoz {

class ActionFormModel;
class SheetButton;
class SheetLabel;

class AutomationQuorvaneConnectionView : public QWidget {
    Q_OBJECT
public:
    AutomationQuorvaneConnectionView(ActionFormModel& model, std::function<void()> onSaved,
        std::function<void()> onCancel, QWidget* parent = nullptr);

    QLineEdit* keyField() const { return m_key; }
    SheetButton* saveButton() const { return m_save; }
    SheetButton* closeButton() const { return m_close; }
    void save();

private:
    ActionFormModel& m_model;
    std::function<void()> m_onSaved;
    QLineEdit* m_key;
    SheetButton* m_save;
    SheetButton* m_close = nullptr;
};

class AutomationPostHogConnectionView : public QWidget {
    Q_OBJECT
public:
    struct SavedState {
        bool hasCapture = false;
        bool hasQuery = false;
        QString projectID;
        QString region;
    };
    // What the setup learnt of the saved credentials while it shows: the form is rebuilt
    // meanwhile, and loading again would put the saved region over the one just chosen.
    using Memory = std::shared_ptr<std::optional<SavedState>>;

    // Loads the saved state unless `memory` holds it already.
    AutomationPostHogConnectionView(ActionFormModel& model, Memory memory, std::function<void()> onSaved,
        std::function<void()> onCancel, QWidget* parent = nullptr);

    // Per request: the event fetch asks for these two, the others for the project key.
    QLineEdit* projectIDField() const { return m_projectID; }
    QLineEdit* personalKeyField() const { return m_personalKey; }
    QLineEdit* projectTokenField() const { return m_projectToken; }
    SheetButton* saveButton() const { return m_save; }
    SheetButton* closeButton() const { return m_close; }
    bool hasSavedCaptureConnection() const { return *m_memory && (*m_memory)->hasCapture; }
    bool hasSavedQueryConnection() const { return *m_memory && (*m_memory)->hasQuery; }
    void save();

    // Reads the saved credentials of "posthog.default"; any thread.
    static SavedState readSavedState();

private:
    bool isQuery() const;
    void updateSaveButton();
    // Off the main thread, applied back on it.
    void loadSavedState();

    ActionFormModel& m_model;
    Memory m_memory;
    std::function<void()> m_onSaved;
    QLineEdit* m_projectID = nullptr;
    QLineEdit* m_personalKey = nullptr;
    QLineEdit* m_projectToken = nullptr;
    SheetButton* m_save;
    SheetButton* m_close = nullptr;
};

class AutomationRedditConnectionView : public QWidget {
    Q_OBJECT
public:
    // Whether a flow runs is the form's (isRedditConnectionWorking): the view is rebuilt meanwhile.
    AutomationRedditConnectionView(ActionFormModel& model, std::function<void()> onCancel, QWidget* parent = nullptr);

    // Connect, Reconnect or Disconnect.
    SheetButton* actionButton() const { return m_action; }
    SheetButton* closeButton() const { return m_close; }

private:
    void run(bool connect);

    ActionFormModel& m_model;
    SheetButton* m_action;
    SheetButton* m_close = nullptr;
};

} // namespace zavovoz
