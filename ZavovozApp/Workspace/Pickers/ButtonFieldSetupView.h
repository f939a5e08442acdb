#pragma once
// The button field setup: the field's name and the text on its buttons. The fields edit a
// copy read once from the store (its button options, else a new button labelled "Run");
// "Done" hands it to the store's applyButtonFieldSetup and closes. Owned by the popover that
// hosts it; main thread only.

#include "Model/ButtonFieldSetup.h"

#include <QWidget>
#include <functional>

class QLineEdit;

namespace zavovoz {

class SheetButton;
class SpreadsheetStore;

class ButtonFieldSetupView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 380;

    ButtonFieldSetupView(
        SpreadsheetStore& store, qint64 column, std::function<void()> onClose, QWidget* parent = nullptr);

    const ButtonFieldSetup& setup() const { return m_setup; }
    // Applies the copy unchanged, then closes.
    void done();

    QLineEdit* fieldNameField() const { return m_fieldName; }
    QLineEdit* labelField() const { return m_label; }
    SheetButton* doneButton() const { return m_done; }

private:
    SpreadsheetStore& m_store;
    std::function<void()> m_onClose;
    ButtonFieldSetup m_setup;
    QLineEdit* m_fieldName;
    QLineEdit* m_label;
    SheetButton* m_done;
};

} // namespace zavovoz
