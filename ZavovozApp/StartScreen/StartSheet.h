#pragma once
// What the start screen's sheets share: a window-modal dialog on the page background, padded
// 24, that is presented with open() (never a nested event loop) and deletes itself once
// dismissed. Owned by its Qt parent until it deletes itself; main thread.

#include <QDialog>

class QBoxLayout;
class QVBoxLayout;

namespace zavovoz {

class SheetButton;

class StartSheet : public QDialog {
    Q_OBJECT
public:
    // Closes the sheet; its finished() signal runs before anything else the caller does next.
    void dismiss();
    // Shows the sheet over its window without waiting for it.
    void present();

protected:
    StartSheet(const QString& identifier, int width, QWidget* parent);

    QVBoxLayout* sheetLayout() const { return m_layout; }
    // A header of the title and the wrapping explanation below it.
    void addHeader(const QString& title, const QString& explanation);
    // The footer row: a flexible space and an outline "Cancel" that only dismisses.
    SheetButton* addCancelFooter();

    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

} // namespace zavovoz
