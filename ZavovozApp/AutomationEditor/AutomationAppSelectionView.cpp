#include "AutomationEditor/AutomationAppSelectionView.h"

#include "AutomationEditor/AutomationActionTypeDropdown.h"

#include "DesignSystem/ColorToken.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace zavovoz {

AutomationAppSelectionCard::AutomationAppSelectionCard(
    const std::optional<AutomationAppDefinition>& app, bool showsMenu, QWidget* parent)
    : HoverButton(parent, showsMenu ? HoverTurns::withPointer : HoverTurns::byOwner)
    , m_showsMenu(showsMenu)
{
    setMinimumHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(showsMenu ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(app ? QStringLiteral("App, ") + app->displayName : QStringLiteral("Choose app"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    auto* tile = new SheetIconTile(app ? app->symbolName : QStringLiteral("square.grid.2x2"), QString(),
        DesignTokens::textPrimary, DesignTokens::neutralFill, 28, 6);
    tile->setFixedSize(28, 28);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new SheetLabel(
        app ? app->displayName : QStringLiteral("Choose app"), DesignTokens::bodyFont, DesignTokens::textPrimary);
    name->setObjectName(QStringLiteral("app-card-name"));
    auto* description
        = new SheetLabel(app ? app->shortDescription : QStringLiteral("Choose the app this action should run."),
            DesignTokens::captionFont, DesignTokens::textTertiary);
    description->setObjectName(QStringLiteral("app-card-description"));
    description->setWordWrap(true);
    texts->addWidget(name);
    texts->addWidget(description);
    row->addLayout(texts, 1);
    row->addSpacing(8);
    if (showsMenu) {
        auto* chevron = new SafeSymbol(QStringLiteral("chevron.up.chevron.down"), QString());
        chevron->setObjectName(QStringLiteral("app-card-chevron"));
        chevron->setGlyphSize(10);
        chevron->setColor(DesignTokens::textTertiary);
        auto* chevronColumn = new QVBoxLayout;
        chevronColumn->setContentsMargins(0, 8, 0, 0);
        chevronColumn->addWidget(chevron);
        chevronColumn->addStretch(1);
        row->addLayout(chevronColumn);
    }
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AutomationAppSelectionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal t = hoverProgress();
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(body, DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    painter.fillPath(shape, mixColors(DesignTokens::appBackground.resolved(), DesignTokens::hoverFill.resolved(), t));
    painter.setPen(QPen(mixColors(DesignTokens::border.resolved(), DesignTokens::borderStrong.resolved(), t), 1));
    painter.drawPath(shape);
}

AutomationAppSelectionView::AutomationAppSelectionView(const std::optional<AutomationAppDefinition>& selectedApp,
    const QList<AutomationAppDefinition>& apps, std::function<void(const QString&)> onSelectApp, QWidget* parent)
    : QWidget(parent)
    , m_selected(selectedApp)
    , m_apps(apps)
    , m_onSelectApp(std::move(onSelectApp))
    , m_card(new AutomationAppSelectionCard(selectedApp, apps.size() >= 2))
{
    setMaximumWidth(520);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new SheetLabel(QStringLiteral("App"), DesignTokens::captionFont, DesignTokens::textSecondary));
    m_card->setObjectName(QStringLiteral("app-card"));
    stack->addWidget(m_card);
    if (m_card->showsMenu())
        connect(m_card, &QAbstractButton::clicked, this, &AutomationAppSelectionView::openMenu);
    if (selectedApp && selectedApp->websiteURL) {
        const QString text = QStringLiteral("Open ") + selectedApp->displayName + QStringLiteral(" website");
        m_link = new SheetButton(SheetButtonVariant::link, text);
        m_link->setObjectName(QStringLiteral("app-website-link"));
        m_link->setSymbol(QStringLiteral("arrow.up.right.square"));
        m_link->setToolTip(text);
        const QUrl url = *selectedApp->websiteURL;
        connect(m_link, &QAbstractButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
        stack->addWidget(m_link, 0, Qt::AlignLeft);
    }
}

void AutomationAppSelectionView::openMenu()
{
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("app-menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(DesignTokens::bodyFont.font());
    // The rows of the action type menu: icon, title and a trailing check mark on the chosen app.
    for (const AutomationAppDefinition& app : m_apps) {
        QAction* item
            = AutomationActionTypeMenuLabel { app.displayName, app.symbolName, m_selected && m_selected->id == app.id }
                  .addTo(menu);
        const QString id = app.id;
        connect(item, &QAction::triggered, this, [this, id] { m_onSelectApp(id); });
    }
    m_menu = menu;
    menu->popup(m_card->mapToGlobal(QPoint(0, m_card->height())));
}

} // namespace zavovoz
