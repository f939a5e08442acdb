#pragma once
// The panel that picks the single-select field a kanban view groups by, or has a "Status"
// field made for it: in place of the board of a kanban view without a usable group field, or
// as the sheet that adds a new kanban view. It reads the store's choices on every change and
// keeps no selection of its own; each choice is one store operation, then onComplete. Owned
// by its Qt parent; the store outlives it; main thread.

#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetChoiceRow;
class SpreadsheetStore;

class KanbanSetupView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { activeView, newView };
    static constexpr int sheetWidth = 420;
    static constexpr int panelMaximumWidth = 520;

    // Without onCancel there is no "Cancel" button.
    KanbanSetupView(SpreadsheetStore& store, Mode mode, std::function<void()> onComplete = {},
        std::function<void()> onCancel = {}, QWidget* parent = nullptr);

    Mode mode() const { return m_mode; }
    // The field rows in field order, or the one create row when the table has no single-select
    // field.
    const QList<SheetChoiceRow*>& rows() const { return m_rows; }
    SheetChoiceRow* createRow() const { return m_createRow; }
    SheetButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void choose(const QUuid& fieldID);
    void createStatusField();

    SpreadsheetStore& m_store;
    Mode m_mode;
    std::function<void()> m_onComplete;
    std::function<void()> m_onCancel;
    QWidget* m_panel;
    QVBoxLayout* m_choices;
    QList<SheetChoiceRow*> m_rows;
    SheetChoiceRow* m_createRow = nullptr;
    SheetButton* m_cancel = nullptr;
    QString m_choicesSignature;
};

} // namespace zavovoz
