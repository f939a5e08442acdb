#pragma once
// The grid's popover: one hosted view in a rounded panel laid over the grid's window, placed
// below an anchor rectangle and centred on it (above it when there is no room below), kept
// inside the window. It is transient: a press anywhere outside it, or Escape anywhere in its
// window (wherever the keyboard focus is), closes it; a press in its own window that closes it
// goes no further, one in another window passes on. Closed, it hands the keyboard back to the
// widget that had it. closed() reports each closing once. Child of the window it is shown in;
// main thread only.

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace zavovoz {

class GridPopover : public QWidget {
    Q_OBJECT
public:
    // Space between the anchor and the panel.
    static constexpr int anchorGap = 4;
    static constexpr int cornerRadius = 10;

    // `content` becomes the popover's only child; `host` is the window it is laid over.
    GridPopover(QWidget* content, QWidget* host);

    QWidget* content() const { return m_content; }
    // Sized to the content's size hint, shown relative to `anchor` (host coordinates).
    void showRelativeTo(const QRect& anchor);
    // Whether `widget` lies in the popover, also across the windows its controls open (a
    // combo box's list).
    bool holds(const QWidget* widget) const;

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_content;
    bool m_isFiltering = false;
    QPointer<QWidget> m_focusBefore; // the keyboard's widget when it opened
};

} // namespace zavovoz
