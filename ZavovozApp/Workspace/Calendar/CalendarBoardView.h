#pragma once
// The screen of a calendar view: the toolbar over the month grid of the active view's events,
// or the setup view while the view has no usable date field. The month on screen is this
// board's own; on coming on screen it moves to the first event's month when no event falls
// in the shown one. Records are added and opened only through the record editor callback.
// Follows the store on the next turn after a change. Owned by the view router; the store
// outlives it; main thread.

#include "Workspace/RecordEditor/RecordEditorMode.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace zavovoz {

class CalendarMonthGrid;
class CalendarSetupView;
class CalendarToolbar;
class SpreadsheetStore;

class CalendarBoardView : public QWidget {
    Q_OBJECT
public:
    using OpenRecordEditor = std::function<void(const RecordEditorMode&)>;

    CalendarBoardView(SpreadsheetStore& store, OpenRecordEditor openRecordEditor, QWidget* parent = nullptr);

    // The first day of the month on screen.
    QDate visibleMonth() const { return m_visibleMonth; }
    void moveMonth(int months);
    void showToday();
    // Reads the store again now.
    void refresh();

    CalendarToolbar* toolbar() const { return m_toolbar; }
    CalendarMonthGrid* monthGrid() const { return m_grid; }
    // Present only while the view needs a date field.
    CalendarSetupView* setupView() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleRefresh();
    void addRecord(const QDate& day);

    SpreadsheetStore& m_store;
    OpenRecordEditor m_openRecordEditor;
    QDate m_visibleMonth;
    CalendarToolbar* m_toolbar;
    QWidget* m_divider;
    CalendarMonthGrid* m_grid;
    QPointer<CalendarSetupView> m_setup;
    bool m_refreshScheduled = false;
};

} // namespace zavovoz
