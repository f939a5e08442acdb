#pragma once
// The menus a control opens under itself, one at a time: a menu shown here deletes itself once
// closed, a new one closes the one still open, and the owner can ask which is open. A child
// of the owning widget; main thread.

#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;
class QWidget;

namespace zavovoz {

// A menu title shown as written: a QAction takes a lone '&' for a mnemonic marker and hides it,
// so a field named "R&D" would read "RD".
QString menuTitleAsWritten(QString title);

class AnchoredMenu : public QObject {
    Q_OBJECT
public:
    explicit AnchoredMenu(QWidget* owner);

    // Shows `menu` (taken over) under `anchor`'s lower left corner, `gap` points below it.
    void popUp(QMenu* menu, QWidget* anchor, int gap = 0);
    // The menu shown last, until it hides; null otherwise.
    QMenu* open() const;

private:
    QPointer<QMenu> m_menu;
};

} // namespace zavovoz
