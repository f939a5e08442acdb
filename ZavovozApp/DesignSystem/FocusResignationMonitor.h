#pragma once
// Ends text editing in an input when the user presses any mouse button elsewhere in the same
// window. It watches the area of one input (its marker widget, grown by one point): when the
// focused text editor lies under that area and the press falls outside it, the focus is
// cleared once the press has been delivered; the press itself is never consumed. A focused
// widget that is not a text editor is left alone. Child of its marker; main thread.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace zavovoz {

class FocusResignationMonitor : public QObject {
    Q_OBJECT
public:
    explicit FocusResignationMonitor(QWidget* marker);
    ~FocusResignationMonitor() override;

    // The text editors whose focus this resigns: line edits and plain or rich text edits.
    static bool isTextInput(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resignIfOutside(QPointer<QWidget> window, QPointer<QWidget> focusedAtPress, QPoint globalPosition);

    QPointer<QWidget> marker_;
    quint64 lastTimestamp_ = 0;
};

} // namespace zavovoz
