#pragma once
// The lookup field setup: field name, the linked-record field of the active table to follow
// and the field of its table to show. The controls edit a copy read once from the store;
// "Done" (enabled only while the table has a link field and that link's table has fields)
// hands it to the store's applyLookupFieldSetup and closes. The lists follow the project while
// the popover is open. Owned by the popover that hosts it; main thread only.

#include "Model/LookupFieldSetup.h"

#include <QUuid>
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;

namespace zavovoz {

class SheetButton;
class SheetLabel;
class SpreadsheetStore;

class LookupFieldSetupView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 340;

    LookupFieldSetupView(
        SpreadsheetStore& store, qint64 column, std::function<void()> onClose, QWidget* parent = nullptr);

    const LookupFieldSetup& setup() const { return m_setup; }
    // The setup a column starts from: the store's, else the first link field and its table's
    // first field (fresh identifiers where there is none).
    static LookupFieldSetup initialSetup(SpreadsheetStore& store, qint64 column);

    // The link field becomes `fieldID`; the target field moves to the first field of its table
    // when that has one.
    void chooseLinkedField(const QUuid& fieldID);
    // Whether Done may be pressed: a link field exists and its table offers fields.
    bool canApply() const;
    // Applies the copy and closes; nothing while canApply() is false.
    void done();

    QLineEdit* fieldNameField() const { return m_fieldName; }
    QComboBox* linkedFieldPicker() const { return m_linkedPicker; }
    QComboBox* targetFieldPicker() const { return m_targetPicker; }
    SheetButton* doneButton() const { return m_done; }
    bool showsNoLinkHint() const;

private:
    void refreshLists();

    SpreadsheetStore& m_store;
    std::function<void()> m_onClose;
    LookupFieldSetup m_setup;
    bool m_refreshing = false;
    QLineEdit* m_fieldName;
    QComboBox* m_linkedPicker;
    QComboBox* m_targetPicker;
    SheetLabel* m_noLinkHint;
    SheetButton* m_done;
};

} // namespace zavovoz
