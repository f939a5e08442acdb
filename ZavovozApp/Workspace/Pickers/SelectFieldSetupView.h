#pragma once
// The popover that sets up a single- or multiple-select field as a whole: its name and its
// options (add, rename, recolour, remove). Whether the field takes one option or several is
// not edited here; it is the title. An option without a colour of its own shows the tint the
// grid draws it in and keeps it. The edits stay in a working copy until "Done", which hands the
// whole setup to the store in one commit (one undo step) when anything changed, and writes
// nothing when nothing did, then calls onClose; any other close drops the copy.
//
// How to open it for a column of the active table (the grid does so from the header menu,
// after a type change to a select type and for a new select field):
//     new SelectFieldSetupView(store, column, onClose)
// where onClose closes the hosting popover; the view reads its starting setup from the store.
// Owned by the popover that hosts it; main thread.

#include "Store/Views/SelectFieldSetup.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetPopoverHeader;
class SpreadsheetStore;

class SelectFieldSetupView : public QWidget {
    Q_OBJECT
public:
    static constexpr int popoverWidth = 340;

    // Starts from the store's setup of the column.
    SelectFieldSetupView(
        SpreadsheetStore& store, qint64 column, std::function<void()> onClose, QWidget* parent = nullptr);
    // Starts from the given setup.
    SelectFieldSetupView(SpreadsheetStore& store, qint64 column, std::function<void()> onClose, SelectFieldSetup setup,
        QWidget* parent = nullptr);

    qint64 column() const { return m_column; }
    const SelectFieldSetup& setup() const { return m_setup; }
    QString title() const;

    // "Option n+1" in the colour of its place.
    void addOption();
    // Removes every option with the id of the option at that place.
    void removeOption(qsizetype index);
    // "Done".
    void save();

    QLineEdit* nameField() const { return m_nameField; }
    // The label field of the option at that place; null past the end.
    QLineEdit* optionField(qsizetype index) const;
    SheetButton* doneButton() const { return m_doneButton; }
    SheetButton* addButton() const { return m_addButton; }

signals:
    // After "Done" wrote a changed setup, just before onClose.
    void saved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildOptions();

    SpreadsheetStore& m_store;
    qint64 m_column;
    std::function<void()> m_onClose;
    SelectFieldSetup m_setup;
    SelectFieldSetup m_initialSetup;
    bool m_isSaved = false;
    SheetPopoverHeader* m_header = nullptr;
    SheetButton* m_doneButton = nullptr;
    QLineEdit* m_nameField = nullptr;
    QVBoxLayout* m_optionRows = nullptr;
    QList<QLineEdit*> m_optionFields;
    SheetButton* m_addButton = nullptr;
};

} // namespace zavovoz
