#pragma once
// The assistant's automation chat as one place of the workspace (the detail, a builder)
// presents it: the flow that place keeps for as long as it lives, handed to every sheet it
// opens, so closing the sheet and opening it again shows the same conversation; and the sheet
// itself, window-modal over the place. The panel's own three starting prompts are the ones
// the workspace offers. An automation the chat adds is reported, for the place to open.
// Owned by the widget it presents over; main thread.

#include "AutomationChat/ZadAutomationFlow.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QUuid>

class QWidget;

namespace zavovoz {

class SpreadsheetStore;
class ZadAutomationChatView;

class AutomationZadChatHost : public QObject {
    Q_OBJECT
public:
    // `presenter` is the parent of the host and of its sheets.
    AutomationZadChatHost(SpreadsheetStore& store, QWidget& presenter);
    ~AutomationZadChatHost() override;

    ZadAutomationFlow& flow() const { return *m_flow; }
    bool isShowing() const;
    // The open sheet and its panel; null while closed.
    QDialog* sheet() const { return m_sheet; }
    ZadAutomationChatView* panel() const;
    // Opens the sheet; one already open comes to the front.
    void show();

signals:
    void automationAdded(const QUuid& automationID);

private:
    SpreadsheetStore& m_store;
    QWidget& m_presenter;
    ZadAutomationFlow* m_flow;
    QPointer<QDialog> m_sheet;
};

} // namespace zavovoz
