#pragma once
// The panel above the builder's flow while the draft differs from the saved automation: a
// message and the buttons "Discard changes" and "Save changes" (off while the draft cannot
// run), in one row where it fits and the message above the buttons where it does not. A save
// the project refused shows its reason under them. Owned by its Qt parent; main thread.

#include "Model/Automation/AutomationValidation.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QBoxLayout;

namespace zavovoz {

class SheetButton;
class SheetInlineHint;
class SheetLabel;

class AutomationUnsavedChangesBanner : public QWidget {
    Q_OBJECT
public:
    AutomationUnsavedChangesBanner(
        std::function<void()> discardAction, std::function<void()> saveAction, QWidget* parent = nullptr);

    static QString message(const AutomationValidation& validation);
    // "Not saved: " and the reason.
    static QString refusalText(const QString& reason);

    void setInputs(const AutomationValidation& validation, const std::optional<QString>& refusal);

    SheetLabel* messageLabel() const { return m_message; }
    SheetButton* discardButton() const { return m_discard; }
    SheetButton* saveButton() const { return m_save; }
    // Shown only after a refused save.
    SheetInlineHint* refusalHint() const { return m_refusal; }
    bool isWide() const { return m_wide; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool wide);
    int wideWidth() const;

    QBoxLayout* m_arrangement;
    SheetLabel* m_message;
    QWidget* m_buttons;
    SheetButton* m_discard;
    SheetButton* m_save;
    SheetInlineHint* m_refusal = nullptr;
    bool m_wide = true;
};

} // namespace zavovoz
