#pragma once
// What the response section of a step's test shows: a running row while the test runs, else
// the report of the tested step: a hint when there is no report or no step in it, the step's
// response (with its failure above it), or, when the step answered nothing, its message and the
// request it sent. Texts from the report are shown trimmed. Changes nothing and keeps no state;
// the form builds it anew from its test state. Owned by its Qt parent; main thread.

#include "DesignSystem/Controls/SheetInlineHint.h"
#include "Model/Automation/AutomationActionKind.h"
#include "Model/Automation/AutomationActionTestReport.h"

#include <QString>
#include <QWidget>
#include <optional>

class QPlainTextEdit;

namespace zavovoz {

class AutomationAppResponseInspector;

class AutomationActionInlineTestResponse : public QWidget {
    Q_OBJECT
public:
    AutomationActionInlineTestResponse(bool isRunning, const std::optional<AutomationActionTestReport>& report,
        AutomationActionKind actionKind, const QString& appID, QWidget* parent = nullptr);

    // The log of the tested step: its last entry, else the report's last; none without entries.
    static std::optional<AutomationActionTestStepLog> responseStep(const AutomationActionTestReport& report);

    bool showsRunningRow() const { return m_running; }
    // The hints shown, top to bottom.
    QList<SheetInlineHint*> hints() const;
    // Set when the step's response shows.
    AutomationAppResponseInspector* inspector() const { return m_inspector; }
    // Set when an empty response shows the request it sent.
    QPlainTextEdit* requestView() const { return m_request; }

private:
    void addHint(const QString& text, SheetInlineHint::Tone tone);

    bool m_running = false;
    AutomationAppResponseInspector* m_inspector = nullptr;
    QPlainTextEdit* m_request = nullptr;
};

} // namespace zavovoz
