#pragma once
// The builder's flow: the trigger's card (or "Select trigger"), a card per step, and the row
// that adds the next step. A click opens that step's editor in the sidebar, a second click
// closes it; tests and deletions go to the builder. The rows are rebuilt from the builder's
// state and the store's answers whenever what they show changes. Owned by its Qt parent;
// main thread.

#include "AutomationsWorkspace/AutomationOverviewCard.h"

#include <QList>
#include <QUuid>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace zavovoz {

class AutomationBuilderState;
class SpreadsheetStore;
struct Automation;
struct AutomationAction;

class AutomationFlowSection : public QWidget {
    Q_OBJECT
public:
    AutomationFlowSection(SpreadsheetStore& store, AutomationBuilderState& state, QWidget* parent = nullptr);

    // One row as drawn: a card, or an add-step row (title set, no card content).
    struct Row {
        std::optional<AutomationOverviewCard::Content> card;
        std::optional<QUuid> actionID; // the step of a step's card
        QString addLabel;
        QString addTitle;
        bool addSelected = false;
        friend bool operator==(const Row&, const Row&) = default;
    };
    // What the rows show for the builder's state now.
    QList<Row> rows() const;

    // The editor toggles of the cards and rows.
    void toggleTriggerEditor();
    void toggleActionEditor(const std::optional<QUuid>& actionID);

    QList<AutomationOverviewCard*> cards() const;
    QList<AutomationAddStepRow*> addStepRows() const;

private:
    Row triggerRow(const Automation& automation) const;
    Row actionRow(const Automation& automation, const AutomationAction& action, qsizetype index) const;
    void scheduleRebuild();
    void rebuild();

    SpreadsheetStore& m_store;
    AutomationBuilderState& m_state;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    std::optional<QList<Row>> m_built;
    bool m_rebuildPending = false;
};

} // namespace zavovoz
