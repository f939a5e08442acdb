#pragma once
// The cloud toast: a spinner or the tone's symbol and the message (at most two lines) on the
// panel chrome, at most 420 points wide; one accessible element, "cloud-toast".
// Owned by its Qt parent; main thread.

#include <QString>
#include <QWidget>

namespace zavovoz {

class SheetLabel;

class SheetToastView : public QWidget {
    Q_OBJECT
public:
    // A spinner while in progress; the success or information symbol otherwise.
    enum class Tone { progress, success, info };

    SheetToastView(const QString& message, Tone tone, QWidget* parent = nullptr);

    SheetLabel* messageLabel() const { return m_message; }

private:
    SheetLabel* m_message;
};

} // namespace zavovoz
