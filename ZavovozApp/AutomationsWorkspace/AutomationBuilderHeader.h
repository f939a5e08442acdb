#pragma once
// The bar across the top of the builder: at its trailing edge the assistant's chat (when an
// action is given), the run history button (a dot marks runs not seen yet), which presents the
// automation's run history sheet, and the automation's switch with "On" or "Off". The switch
// shows on only for an automation that is on and can run; one that is off and cannot run
// cannot be switched on, and its help says why. The header changes nothing itself: the switch
// asks its host. Owned by its Qt parent; main thread.

#include "AutomationEditor/AutomationRunHistorySheet.h"
#include "Model/Automation/Automation.h"
#include "Model/Automation/AutomationValidation.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;

namespace zavovoz {

class SheetButton;
class SheetLabel;
class SpreadsheetStore;
class StoreAutomationRunHistorySource;

// A two-state switch that reports the state asked for and shows the state it is given.
class AutomationEnabledSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AutomationEnabledSwitch(QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    QSize sizeHint() const override;

signals:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on = false;
};

class AutomationBuilderHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 44;

    struct EnabledBinding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };
    AutomationBuilderHeader(SpreadsheetStore& store, EnabledBinding enabled, QWidget* parent = nullptr);
    ~AutomationBuilderHeader() override;

    // Adds the button that opens the assistant's chat, first of the trailing buttons.
    void setOpenZadAction(std::function<void()> openZadAction);

    // The stored automation and its validation, after every change of either.
    void setAutomation(const Automation& automation, const AutomationValidation& validation);

    AutomationEnabledSwitch* enabledSwitch() const { return m_switch; }
    SheetLabel* stateLabel() const { return m_state; }
    SheetButton* historyButton() const { return m_history; }
    SheetButton* zadButton() const { return m_zad; }
    bool showsUnseenRunDot() const;
    // The run history sheet while it is presented (a window-modal dialog), else null.
    AutomationRunHistorySheet* runHistorySheet() const { return m_historySheet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void presentRunHistory();
    void placeDot();

    SpreadsheetStore& m_store;
    EnabledBinding m_enabled;
    std::unique_ptr<StoreAutomationRunHistorySource> m_runHistorySource;
    QPointer<QDialog> m_historyDialog;
    QPointer<AutomationRunHistorySheet> m_historySheet;
    Automation m_automation;
    AutomationValidation m_validation;
    bool m_isShowingHistory = false;
    SheetButton* m_history = nullptr;
    SheetButton* m_zad = nullptr;
    QWidget* m_dot = nullptr;
    SheetLabel* m_state;
    AutomationEnabledSwitch* m_switch;
};

} // namespace zavovoz
