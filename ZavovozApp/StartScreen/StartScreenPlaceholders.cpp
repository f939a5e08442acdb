#include "StartScreen/StartScreenPlaceholders.h"

#include "DesignSystem/Rows/SheetNavigationRow.h"
#include "DesignSystem/SheetButton.h"
#include "StartScreen/StartScreenTheme.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

SavedProjectsPlaceholder::SavedProjectsPlaceholder(const QList<StartScreenItem>& items,
    const std::optional<QUuid>& openingProjectID, ItemAction openAction, ItemAction, ItemAction, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    for (const StartScreenItem& item : items) {
        auto* row
            = new SheetNavigationRow(item.title, item.subtitle, QStringLiteral("tablecells"), plum, mutedSurface, this);
        row->setObjectName(QStringLiteral("start-screen-project-row-") + item.id);
        row->setEnabled(!openingProjectID.has_value());
        connect(row, &QAbstractButton::clicked, this, [openAction, item] {
            if (openAction)
                openAction(item);
        });
        column->addWidget(row);
    }
}

AccountMenuPlaceholder::AccountMenuPlaceholder(std::function<void()> settingsAction, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new SheetButton(SheetButtonVariant::icon, QString(), this);
    button->setSymbol(QStringLiteral("gearshape"));
    button->setObjectName(QStringLiteral("settings-menu-button"));
    button->setToolTip(QStringLiteral("Settings"));
    button->setFixedSize(32, 32);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("settings-menu"));
    menu->addAction(QStringLiteral("Settings"), this, [settingsAction] {
        if (settingsAction)
            settingsAction();
    });
    connect(button, &QAbstractButton::clicked, menu,
        [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height() + 4))); });
    layout->addWidget(button);
}

} // namespace zavovoz
