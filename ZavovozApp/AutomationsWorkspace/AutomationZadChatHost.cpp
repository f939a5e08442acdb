#include "AutomationsWorkspace/AutomationZadChatHost.h"

#include "AutomationChat/ZadAutomationChatView.h"

#include <QDialog>
#include <QWidget>

namespace zavovoz {

AutomationZadChatHost::AutomationZadChatHost(SpreadsheetStore& store, QWidget& presenter)
    : QObject(&presenter)
    , m_store(store)
    , m_presenter(presenter)
    , m_flow(new ZadAutomationFlow({}, this))
{
    connect(m_flow, &ZadAutomationFlow::automationAdded, this, &AutomationZadChatHost::automationAdded);
}

AutomationZadChatHost::~AutomationZadChatHost()
{
    // The panel draws the flow: it goes first.
    delete m_sheet.data();
}

bool AutomationZadChatHost::isShowing() const { return m_sheet && m_sheet->isVisible(); }

ZadAutomationChatView* AutomationZadChatHost::panel() const
{
    return m_sheet ? m_sheet->findChild<ZadAutomationChatView*>() : nullptr;
}

void AutomationZadChatHost::show()
{
    // A sheet closed a moment ago is hidden until it is deleted: a new one takes its place.
    if (isShowing()) {
        m_sheet->raise();
        m_sheet->activateWindow();
        return;
    }
    m_sheet = ZadAutomationChatView::present(&m_presenter, m_store, *m_flow);
}

} // namespace zavovoz
