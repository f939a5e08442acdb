#pragma once
// Choosing the Date field a calendar places its records by, or creating one: for the active
// calendar view (shown by the board while it has no usable date field) or for a new calendar
// view (shown in the view bar's sheet). Rows follow the table's Date fields as the workbook
// changes. A pick runs its store operation on the next turn, then the completion.
// Owned by its Qt parent; the store outlives it; main thread.

#include <QList>
#include <QWidget>
#include <functional>

namespace zavovoz {

class SheetChoiceRow;
class SpreadsheetStore;
class SheetButton;

class CalendarSetupView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { activeView, newView };
    static constexpr int newViewWidth = 420;
    static constexpr int activeViewMaximumWidth = 520;

    CalendarSetupView(SpreadsheetStore& store, Mode mode, std::function<void()> onComplete,
        std::function<void()> onCancel, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    QWidget* panel() const { return m_panel; }
    // The rows shown now: one per Date field, or the one create row.
    const QList<SheetChoiceRow*>& rows() const { return m_rows; }
    SheetButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildRows();
    void choose(const std::optional<QUuid>& fieldID);

    SpreadsheetStore& m_store;
    Mode m_mode;
    std::function<void()> m_onComplete;
    QWidget* m_panel;
    QWidget* m_list;
    QList<SheetChoiceRow*> m_rows;
    SheetButton* m_cancel = nullptr;
    QString m_rowsSignature;
};

} // namespace zavovoz
