#pragma once
// The linked-record field setup: field name, target table, display field, "Allow multiple
// records" and "Show reverse field" with the reverse field's name. The controls edit a copy
// read once from the store; "Done" hands it to the store's applyLinkedRecordFieldSetup and
// closes. The table and field lists follow the project while the popover is open. Owned by
// the popover that hosts it; main thread only.

#include "Model/LinkedRecordFieldSetup.h"

#include <QUuid>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zavovoz {

class SheetButton;
class SheetLabel;
class SpreadsheetStore;

class LinkedRecordFieldSetupView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 340;

    LinkedRecordFieldSetupView(
        SpreadsheetStore& store, qint64 column, std::function<void()> onClose, QWidget* parent = nullptr);

    const LinkedRecordFieldSetup& setup() const { return m_setup; }
    // The setup a column starts from: the store's, else the first table and its first field.
    static LinkedRecordFieldSetup initialSetup(SpreadsheetStore& store, qint64 column);

    // The target table becomes `tableID`; the display field moves to that table's first field
    // when it has one.
    void chooseTargetTable(const QUuid& tableID);
    // Applies the copy, then closes, whatever the store did.
    void done();

    QLineEdit* fieldNameField() const { return m_fieldName; }
    QComboBox* tablePicker() const { return m_tablePicker; }
    QComboBox* displayFieldPicker() const { return m_displayPicker; }
    QCheckBox* allowsMultipleToggle() const { return m_allowsMultiple; }
    QCheckBox* reverseFieldToggle() const { return m_reverseField; }
    QLineEdit* reverseFieldNameField() const { return m_reverseName; }
    SheetButton* doneButton() const { return m_done; }
    bool showsNoTableHint() const;

private:
    // Each control edits the copy of the set-up; the lists follow the project's changes.
    void connectControls();
    // The lists as the project has them now, the copy's choices selected.
    void refreshLists();
    void updateReverseNameField();

    SpreadsheetStore& m_store;
    qint64 m_column;
    std::function<void()> m_onClose;
    LinkedRecordFieldSetup m_setup;
    bool m_refreshing = false;
    QLineEdit* m_fieldName;
    QComboBox* m_tablePicker;
    QComboBox* m_displayPicker;
    QCheckBox* m_allowsMultiple;
    QCheckBox* m_reverseField;
    QWidget* m_reverseNameChrome;
    QLineEdit* m_reverseName;
    SheetLabel* m_noTableHint;
    SheetButton* m_done;
};

} // namespace zavovoz
