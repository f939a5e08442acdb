#pragma once
// A capsule-shaped switch between a few options that share its width alike. The caller owns
// the selection: a click writes the segment's option through selectionWritten() (also when it
// is already selected) and the control shows whatever setSelection() gives it. An option
// equal to none of the options highlights no segment. Owned by its Qt parent; main thread.

#include <QList>
#include <QVariant>
#include <QWidget>

class QAbstractButton;

namespace zavovoz {

class SheetSegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QVariant value;
        QString label;
    };

    SheetSegmentedControl(
        const QList<Option>& options, const QVariant& selection, qreal height, QWidget* parent = nullptr);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant& selection);
    QList<QAbstractButton*> segments() const { return m_segments; }
    // The segment showing the selection, or -1.
    int selectedIndex() const;

signals:
    void selectionWritten(const QVariant& option);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Option> m_options;
    QVariant m_selection;
    QList<QAbstractButton*> m_segments;
};

} // namespace zavovoz
