#pragma once
// A dialog that floats over a host widget's whole area on a dimmed scrim. While it shows, no
// click reaches the host; a click on the scrim (outside the panel) removes the dialog and
// reports dismissed() once, clicks on the panel go to its content. The caller owns what is
// shown: present() sets the content, dismiss() removes it. A child of the host; main thread.

#include <QWidget>

class QAbstractButton;

namespace zavovoz {

class SheetClickAwayDialog : public QWidget {
    Q_OBJECT
public:
    explicit SheetClickAwayDialog(QWidget* host);

    // Shows `content` (the dialog takes ownership), replacing what was shown.
    void present(QWidget* content);
    void dismiss();
    bool isPresented() const { return m_content != nullptr; }
    QWidget* content() const { return m_content; }
    QWidget* panel() const { return m_panel; }
    QAbstractButton* scrim() const { return m_scrim; }

signals:
    // The user clicked the scrim; the dialog is already gone.
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanel();

    QAbstractButton* m_scrim;
    QWidget* m_panel;
    QWidget* m_content = nullptr;
};

} // namespace zavovoz
