#pragma once
// The builder of the selected automation: its header with the switch, then the flow of
// trigger and step cards (under the unsaved-changes banner while the draft differs from the
// saved automation) and, while the trigger or a step is open, the editor sidebar on the right,
// which slides in and out unless the person asked for reduced motion. The draft and what is
// open live in its AutomationBuilderState. Owned by its Qt parent; main thread.

#include "AutomationsWorkspace/AutomationBuilderHeader.h"
#include "AutomationsWorkspace/AutomationEditorSidebar.h"

#include <QWidget>
#include <memory>

class QPropertyAnimation;
class QScrollArea;

namespace zavovoz {

class AutomationBuilderState;
class AutomationFlowSection;
class AutomationUnsavedChangesBanner;
class AutomationZadChatHost;
class StoreActionFormStore;
class StoreTriggerFormStore;

class AutomationBuilderView : public QWidget {
    Q_OBJECT
public:
    AutomationBuilderView(SpreadsheetStore& store, const Automation& automation, QWidget* parent = nullptr);
    ~AutomationBuilderView() override;

    // "ZAVOVOZ_REDUCE_MOTION=1": the sidebar appears and goes without sliding.
    static bool reducesMotion();

    // The stored automation: another one resets the builder.
    void setAutomation(const Automation& automation);

    AutomationBuilderState& state() const { return *m_state; }
    AutomationBuilderHeader* header() const { return m_header; }
    AutomationUnsavedChangesBanner* banner() const { return m_banner; }
    AutomationFlowSection* flow() const { return m_flow; }
    AutomationEditorSidebar* sidebar() const { return m_sidebar; }
    // The sidebar with the line before it; on screen exactly while something is open.
    QWidget* sidebarColumn() const { return m_sidebarColumn; }
    // The header's chat, with the builder's own conversation for as long as the builder lives.
    AutomationZadChatHost& zadChat() const { return *m_zadChat; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeFlow();
    QWidget* makeSidebarColumn();
    void scheduleRefresh();
    void refresh();
    void showSidebar(bool shown);

    SpreadsheetStore& m_store;
    std::unique_ptr<StoreActionFormStore> m_actionForms;
    std::unique_ptr<StoreTriggerFormStore> m_triggerForms;
    AutomationBuilderState* m_state;
    AutomationBuilderHeader* m_header;
    AutomationUnsavedChangesBanner* m_banner;
    AutomationFlowSection* m_flow;
    QWidget* m_sidebarColumn;
    AutomationEditorSidebar* m_sidebar;
    QPropertyAnimation* m_slide;
    bool m_refreshPending = false;
    bool m_didAppear = false;
    AutomationZadChatHost* m_zadChat;
};

} // namespace zavovoz
