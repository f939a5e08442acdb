#pragma once
// The project search field of the start screen's header: magnifier, plain text field with the
// placeholder "Search projects" and a clear button while the text is not empty (a space counts),
// 32 high on the muted panel whose outline darkens while the field has focus.
// Owned by its Qt parent; main thread.

#include <QWidget>

class QLineEdit;

namespace zavovoz {

class SafeSymbol;

class StartSearchField : public QWidget {
    Q_OBJECT
public:
    explicit StartSearchField(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_field; }
    QWidget* clearButton() const { return m_clear; }

signals:
    // Every keystroke and the clear button.
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshClearButton();

    QLineEdit* m_field;
    QWidget* m_clear;
};

} // namespace zavovoz
