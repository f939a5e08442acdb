#pragma once
// What the automations workspace shows while no automation is selected: what an automation
// is, the assistant's row (always shown; whether the chat opens is the action's to decide),
// the three starter automations and "Create your own". It only calls the actions it is given.
// Owned by its Qt parent; main thread.

#include "DesignSystem/HoverButton.h"
#include "Store/AutomationManagement/StoreAutomationEditing.h"

#include <QList>
#include <QWidget>
#include <functional>

namespace zavovoz {

class SafeSymbol;
class SheetButton;

// One choice of the empty state: a plain button on the panel chrome whose content (a leading
// tile, its texts, then an arrow at the trailing edge) is inset 16 by 12 points, with a
// rounded hit area.
class AutomationEmptyStateRow : public HoverButton {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    SafeSymbol* arrow() const { return m_arrow; }

protected:
    // Takes `leading` and `texts` as its children.
    AutomationEmptyStateRow(QWidget* leading, QWidget* texts, HoverTurns turns, QWidget* parent);
    bool hitButton(const QPoint& pos) const override;
    void paintChrome(const QColor& fill, const QColor& outline);

private:
    SafeSymbol* m_arrow;
};

// The row that opens the assistant's automation chat. Its fill, outline and arrow colour ease
// with the pointer's hover.
class AutomationEmptyStateZadRow : public AutomationEmptyStateRow {
    Q_OBJECT
public:
    explicit AutomationEmptyStateZadRow(QWidget* parent = nullptr);
    // The chrome drawn now, resolved for the current appearance.
    QColor currentFill() const;
    QColor currentOutline() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AutomationEmptyStateView : public QWidget {
    Q_OBJECT
public:
    static constexpr int choicesMaximumWidth = 460;

    AutomationEmptyStateView(std::function<void()> openZadAction, std::function<void()> createAction,
        std::function<void(AutomationStarterTemplate)> createFromTemplate, QWidget* parent = nullptr);

    // The starters in the order offered, with their row titles and symbols.
    static const QList<AutomationStarterTemplate>& starterTemplates();
    static QString rowTitle(AutomationStarterTemplate starter);
    static QString symbol(AutomationStarterTemplate starter);

    QList<QAbstractButton*> templateRows() const;
    AutomationEmptyStateZadRow* zadRow() const { return m_zad; }
    SheetButton* createButton() const { return m_create; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AutomationEmptyStateZadRow* m_zad;
    SheetButton* m_create;
};

} // namespace zavovoz
