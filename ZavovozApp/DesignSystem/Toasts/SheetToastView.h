#pragma once
// The cloud toast: a spinner or the tone's symbol and the message (at most two lines) on the
// panel chrome, at most 420 points wide; one accessible element, "cloud-toast".
// Owned by its Qt parent; main thread.

#include "Store/Cloud/ZavovozCloudToast.h"

#include <QWidget>

namespace zavovoz {

class SheetLabel;

class SheetToastView : public QWidget {
    Q_OBJECT
public:
    explicit SheetToastView(const ZavovozCloudToast& toast, QWidget* parent = nullptr);

    const ZavovozCloudToast& toast() const { return m_toast; }
    SheetLabel* messageLabel() const { return m_message; }

private:
    ZavovozCloudToast m_toast;
    SheetLabel* m_message;
};

} // namespace zavovoz
