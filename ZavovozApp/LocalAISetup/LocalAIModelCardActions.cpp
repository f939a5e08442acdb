/*
 * Turns the list of control kinds chosen by LocalAIModelCardRules into a row of widgets, once, in
 * the constructor. Each widget is built by makeControl, given its tooltip and recorded with its
 * kind so that control() can find it. The callbacks are copied into the click handlers, so the row
 * does not depend on the inputs object staying alive. Nothing here updates a control later;
 * different inputs need a new row.
 */
#include "LocalAISetup/LocalAIModelCardActions.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SymbolTable.h"
#include "LocalAISetup/LocalAIPill.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace zavovoz {

namespace {

SheetButton* textButton(SheetButtonVariant variant, const QString& title, const QString& name,
    const std::function<void()>& action, QWidget* parent)
{
    auto* button = new SheetButton(variant, title, parent);
    button->setObjectName(name);
    // The callback is captured by value, as the reference may not outlive this call. An empty one
    // is skipped, because calling an empty std::function throws.
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        if (action)
            action();
    });
    return button;
}

QIcon symbolIcon(const QString& name, ColorToken color)
{
    // 32 pixels at a ratio of 2 make an icon of 16 x 16 logical units, which is the space painted
    // in below.
    QPixmap pixmap(32, 32);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SymbolTable::paint(painter, QRectF(0, 0, 16, 16), name, color.resolved(), 14);
    return QIcon(pixmap);
}

} // namespace

LocalAIModelCardActions::LocalAIModelCardActions(const LocalAIModelCardInputs& card, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(8);
    // The order of the list is the order from left to right. The result of makeControl is used
    // unchecked, so each kind that the rules can return needs a case there.
    for (const LocalAIModelCardControl kind : LocalAIModelCardRules::controls(card)) {
        QWidget* control = makeControl(card, kind);
        control->setToolTip(LocalAIModelCardRules::tooltip(card, kind));
        row->addWidget(control, 0, Qt::AlignVCenter);
        m_controls.append({ kind, control });
    }
    // The row keeps the width its controls ask for and leaves the rest to the information column.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QWidget* LocalAIModelCardActions::control(LocalAIModelCardControl kind) const
{
    for (const auto& [shown, widget] : m_controls) {
        if (shown == kind)
            return widget;
    }
    return nullptr;
}

QWidget* LocalAIModelCardActions::makeControl(const LocalAIModelCardInputs& card, LocalAIModelCardControl kind)
{
    using Control = LocalAIModelCardControl;
    switch (kind) {
    case Control::cancel:
        return textButton(SheetButtonVariant::outline, QStringLiteral("Cancel"), QStringLiteral("model-card-cancel"),
            card.onCancel, this);
    // A retry runs the same callback as a first install.
    case Control::tryAgain:
        return textButton(SheetButtonVariant::outline, QStringLiteral("Try Again"),
            QStringLiteral("model-card-try-again"), card.onInstall, this);
    case Control::use: {
        SheetButton* button = textButton(
            SheetButtonVariant::outline, QStringLiteral("Use"), QStringLiteral("model-card-use"), card.onUse, this);
        // The rules decide separately whether the button is shown and whether it can be pressed.
        button->setEnabled(LocalAIModelCardRules::isUseOrInstallEnabled(card));
        return button;
    }
    case Control::install: {
        SheetButton* button = textButton(card.isRecommended ? SheetButtonVariant::primary : SheetButtonVariant::outline,
            LocalAIModelCardRules::installTitle(card), QStringLiteral("model-card-install"), card.onInstall, this);
        button->setEnabled(LocalAIModelCardRules::isUseOrInstallEnabled(card));
        return button;
    }
    case Control::activeBadge: {
        LocalAIPill::Look look { DesignTokens::bodyFont, DesignTokens::plumDeep,
            DesignTokens::plumDeep.withOpacity(0.08), 12, 4, QStringLiteral("checkmark"), 10, 4 };
        auto* badge = new LocalAIPill(QStringLiteral("Active"), look, this);
        badge->setObjectName(QStringLiteral("model-card-active"));
        // The pill shows just "Active"; the detail is added for assistive technology, and sighted
        // users get it from the tooltip.
        badge->setAccessibleName(QStringLiteral("Active. ") + card.activeDetail);
        return badge;
    }
    case Control::optionsMenu: {
        auto* button = new SheetButton(SheetButtonVariant::icon, {}, this);
        button->setObjectName(QStringLiteral("model-card-options"));
        button->setSymbol(QStringLiteral("ellipsis"));
        button->setAccessibleName(card.manifest.displayName + QStringLiteral(" options"));
        // The menu belongs to its button, so m_menu is valid as long as the button is.
        m_menu = new QMenu(button);
        m_menu->setObjectName(QStringLiteral("model-card-options-menu"));
        for (const LocalAIModelCardRules::MenuItem& item : LocalAIModelCardRules::menuItems(card)) {
            // Whatever is not a removal is treated as an unload, so a further kind of menu item
            // needs its own branch here.
            const bool remove = item.kind == LocalAIModelCardRules::MenuItem::Kind::remove;
            QAction* action = m_menu->addAction(item.title);
            action->setObjectName(remove ? QStringLiteral("model-card-remove") : QStringLiteral("model-card-unload"));
            // The platform has no destructive menu style; the trash symbol in the danger colour marks it.
            if (remove)
                action->setIcon(symbolIcon(QStringLiteral("trash"), DesignTokens::coral));
            const std::function<void()> run = remove ? card.onRemove : card.onUnload;
            connect(action, &QAction::triggered, this, [run] {
                if (run)
                    run();
            });
        }
        // Opens at the button's lower left corner. popup returns at once, unlike exec, so the
        // click handler does not wait for a choice.
        connect(button, &QAbstractButton::clicked, this,
            [this, button] { m_menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
        return button;
    }
    }
    return nullptr;
}

} // namespace zavovoz
