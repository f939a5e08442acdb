#pragma once
// The bar above the calendar month: previous and next month, the month's title, Today, the
// date-field and event-fields menus, the count of records without a date, and Add record.
// The menus are built from the store's choices each time they open. Owned by the board; the
// store outlives it; main thread.

#include "Store/Views/CalendarViewState.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QMenu;

namespace zavovoz {

class AnchoredMenu;
class SheetBadge;
class SheetButton;
class SheetLabel;
class SpreadsheetStore;

class CalendarToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 48;

    struct Actions {
        std::function<void()> previousMonth;
        std::function<void()> nextMonth;
        std::function<void()> today;
        std::function<void()> addRecord;
    };

    CalendarToolbar(SpreadsheetStore& store, Actions actions, QWidget* parent);

    void setContent(const CalendarViewState& state, const QString& monthTitle);

    SheetLabel* monthTitleLabel() const { return m_title; }
    SheetButton* dateFieldButton() const { return m_dateField; }
    SheetButton* eventFieldsButton() const { return m_eventFields; }
    SheetButton* addRecordButton() const { return m_addRecord; }
    // Null while every shown record has a date.
    SheetBadge* unscheduledBadge() const { return m_badge; }
    // The menu open now, if any.
    QMenu* openMenu() const;
    // The menus as they would open now.
    QMenu* makeDateFieldMenu();
    QMenu* makeEventFieldsMenu();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggleEventField(const QUuid& fieldID);

    SpreadsheetStore& m_store;
    AnchoredMenu* m_menus;
    QHBoxLayout* m_row;
    SheetLabel* m_title;
    SheetButton* m_dateField;
    SheetButton* m_eventFields;
    SheetButton* m_addRecord;
    SheetBadge* m_badge = nullptr;
};

} // namespace zavovoz
