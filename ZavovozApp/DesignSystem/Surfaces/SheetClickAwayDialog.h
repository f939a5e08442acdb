#pragma once
// A dialog that floats over a host widget's whole area on a dimmed scrim. While it shows, no
// click or key reaches the host: it holds the keyboard unless its content does, and Escape, like
// a click on the scrim (outside the panel), removes the dialog and reports dismissed() once;
// clicks on the panel go to its content. The caller owns what is
// shown: present() sets the content, dismiss() removes it and hands the keyboard back to the
// widget that had it. A child of the host; main thread.

#include <QPointer>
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
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanel();

    QAbstractButton* m_scrim;
    QWidget* m_panel;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_focusBefore; // the keyboard's widget outside the dialog when it opened
};

} // namespace zavovoz
