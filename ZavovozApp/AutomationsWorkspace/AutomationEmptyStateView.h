#pragma once
// What the automations workspace shows while no automation is selected: what an automation
// is, the three starter automations and "Create your own". It only calls the actions it is
// given. Owned by its Qt parent; main thread.

#include "Store/AutomationManagement/StoreAutomationEditing.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

namespace zavovoz {

class SheetButton;

class AutomationEmptyStateView : public QWidget {
    Q_OBJECT
public:
    static constexpr int choicesMaximumWidth = 460;

    AutomationEmptyStateView(std::function<void()> createAction,
        std::function<void(AutomationStarterTemplate)> createFromTemplate, QWidget* parent = nullptr);

    // The starters in the order offered, with their row titles and symbols.
    static const QList<AutomationStarterTemplate>& starterTemplates();
    static QString rowTitle(AutomationStarterTemplate starter);
    static QString symbol(AutomationStarterTemplate starter);

    QList<QAbstractButton*> templateRows() const;
    SheetButton* createButton() const { return m_create; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SheetButton* m_create;
};

} // namespace zavovoz
