#pragma once
// The window-modal sheet in which the view bar asks for the Date field of a new calendar
// view: the setup view in its new-view mode, closed by a pick (whatever the store made of it)
// or by Cancel. Deletes itself once closed. Owned by its Qt parent; the store outlives it;
// main thread.

#include <QDialog>

namespace zavovoz {

class CalendarSetupView;
class SpreadsheetStore;

class CalendarSetupSheet : public QDialog {
    Q_OBJECT
public:
    CalendarSetupSheet(SpreadsheetStore& store, QWidget* parent);

    CalendarSetupView* setupView() const { return m_view; }

private:
    CalendarSetupView* m_view;
};

} // namespace zavovoz
