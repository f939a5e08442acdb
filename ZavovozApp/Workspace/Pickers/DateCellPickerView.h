#pragma once
// The popover that picks the date of one date cell: a month of days under the month's title,
// arrows to the months before and after, and "Today". Picking a day (or Today) writes it as
// "yyyy-MM-dd" through the store's cell edit, with an undo step, and closes at once; there is
// no clear or cancel (the host dismisses it). It starts from the cell's text, read once, or
// from today when that names no date. The cell is the table's, of the record the grid's row
// showed when the picker opened. Owned by the popover that hosts it; main thread.

#include "Store/Context/TableCell.h"
#include "Workspace/Pickers/DateCellPickerMonth.h"

#include <QAbstractButton>
#include <QDate>
#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;

namespace zavovoz {

class SheetLabel;
class SpreadsheetStore;

class DateCellPickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int pickerWidth = 290;
    static constexpr int daySize = 28;
    static constexpr int daySpacing = 5;

    DateCellPickerView(
        SpreadsheetStore& store, const TableCell& cell, std::function<void()> onClose, QWidget* parent = nullptr);

    const TableCell& cell() const { return m_cell; }
    QDate selectedDate() const { return m_selectedDate; }
    QDate visibleMonth() const { return m_visibleMonth; }
    QString monthTitle() const { return DateCellPickerMonth::monthTitle(m_visibleMonth); }
    const std::optional<QString>& hoveredDayID() const { return m_hoveredDayID; }

    // Writes the day and closes.
    void select(const QDate& date);
    void selectToday();
    void shiftMonth(int months);

    // The button of a day of the month on display ("day-<n>"); null for others.
    QAbstractButton* dayButton(int day) const;
    QAbstractButton* todayButton() const { return m_today; }
    QAbstractButton* previousMonthButton() const { return m_previous; }
    QAbstractButton* nextMonthButton() const { return m_next; }

    // For the day buttons: the pointer entered (an id) or left (none) a day.
    void setHoveredDayID(const std::optional<QString>& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildMonth();
    void placeArrows();

    SpreadsheetStore& m_store;
    TableCell m_cell;
    std::function<void()> m_onClose;
    QDate m_selectedDate;
    QDate m_visibleMonth;
    std::optional<QString> m_hoveredDayID;
    bool m_isClosed = false;

    SheetLabel* m_title = nullptr;
    QAbstractButton* m_today = nullptr;
    QAbstractButton* m_previous = nullptr;
    QAbstractButton* m_next = nullptr;
    QGridLayout* m_grid = nullptr;
    QHash<int, QAbstractButton*> m_dayButtons;
};

} // namespace zavovoz
