#include "DesignSystem/AnchoredMenu.h"

#include <QMenu>

namespace zavovoz {

QString menuTitleAsWritten(QString title) { return title.replace(QLatin1Char('&'), QStringLiteral("&&")); }

AnchoredMenu::AnchoredMenu(QWidget* owner)
    : QObject(owner)
{
}

void AnchoredMenu::popUp(QMenu* menu, QWidget* anchor, int gap)
{
    if (m_menu)
        m_menu->close();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    // The menu counts as open until it hides, not until its deletion comes round.
    connect(menu, &QMenu::aboutToHide, this, [this, shown = QPointer<QMenu>(menu)] {
        if (m_menu == shown)
            m_menu = nullptr;
    });
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + gap)));
}

QMenu* AnchoredMenu::open() const { return m_menu; }

} // namespace zavovoz
