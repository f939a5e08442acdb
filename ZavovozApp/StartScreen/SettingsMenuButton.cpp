#include "StartScreen/SettingsMenuButton.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/SymbolTable.h"
#include "Store/Cloud/StoreCloudAccount.h"
#include "Store/Cloud/StoreEditGate.h"
#include "Store/Core/FileExport.h"
#include "Store/Core/SpreadsheetStore.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace zavovoz {

namespace {

// `context` outlives the menu, which is deleted as it hides.
QAction* addEntry(
    QMenu* menu, QObject* context, const QString& title, const QString& symbol, std::function<void()> action)
{
    QAction* entry = menu->addAction(menuSymbolIcon(symbol), title);
    // On the next turn: the menu is deleted as it hides, and the action may replace the screen.
    NextTurn::onTriggered(entry, context, std::move(action));
    return entry;
}

} // namespace

SettingsMenuButton::SettingsMenuButton(SpreadsheetStore& store, ExportActions showsExportActions,
    std::function<void()> settingsAction, int menuAnchorWidth, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_showsExportActions(showsExportActions)
    , m_settingsAction(std::move(settingsAction))
    , m_menuAnchorWidth(qMax(menuAnchorWidth, gearSide))
{
    setObjectName(QLatin1String(accessibilityIdentifier));
    setAccessibleName(QStringLiteral("Settings"));
    setToolTip(QStringLiteral("Settings"));
    setFixedSize(gearSide, gearSide);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    Appearance::repaintOnChange(this);
}

QSize SettingsMenuButton::sizeHint() const { return { gearSide, gearSide }; }

QMenu* SettingsMenuButton::makeMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("settings-menu"));
    addEntry(menu, parent, QStringLiteral("Settings"), QStringLiteral("gearshape"), [action = m_settingsAction] {
        if (action)
            action();
    });
    SpreadsheetStore* store = &m_store;
    if (m_showsExportActions == ExportActions::shown) {
        menu->addSeparator();
        QMenu* exports = menu->addMenu(menuSymbolIcon(QStringLiteral("square.and.arrow.up")), QStringLiteral("Export"));
        exports->setObjectName(QStringLiteral("settings-menu-export"));
        addEntry(exports, parent, QStringLiteral("CSV"), QStringLiteral("doc.plaintext"),
            [store] { store->fileExport().exportActiveTable(); });
        addEntry(exports, parent, QStringLiteral("Excel"), QStringLiteral("tablecells"),
            [store] { store->fileExport().exportActiveTableAsXLSX(); });
    }
    const auto account = m_store.editGate().cloudAccessPolicy().account;
    if (account && !account->hasFinishedCloudSetup()) {
        menu->addSeparator();
        addEntry(menu, parent, QStringLiteral("Finish Cloud Setup"), QStringLiteral("checkmark.circle"),
            [store] { store->cloudAccount().presentCloudAuth(ZavovozCloudAuthPresentationMode::setup, std::nullopt); });
    }
    return menu;
}

QPoint SettingsMenuButton::menuPosition() const
{
    // The label area reaches out from the gear's trailing edge towards the leading side.
    return mapToGlobal(QPoint(width() - m_menuAnchorWidth, height()));
}

void SettingsMenuButton::showMenu()
{
    if (m_menu)
        return;
    m_menu = makeMenu(this);
    connect(m_menu, &QMenu::aboutToHide, this, [this] {
        if (QMenu* menu = m_menu) {
            m_menu = nullptr;
            menu->deleteLater();
        }
        m_pressed = false;
        update();
    });
    m_menu->setMinimumWidth(m_menuAnchorWidth);
    m_menu->popup(menuPosition());
}

void SettingsMenuButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
    showMenu();
}

void SettingsMenuButton::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = m_menu != nullptr;
    update();
    QWidget::mouseReleaseEvent(event);
}

void SettingsMenuButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Down) {
        showMenu();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsMenuButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The gear keeps its colour under the pointer; only a press or the open menu marks it.
    const ColorToken color = m_pressed || m_menu ? DesignTokens::textSecondary : DesignTokens::textTertiary;
    SymbolTable::paint(painter, QRectF(rect()), u"gearshape", color.resolved(), 18);
    if (hasFocus()) {
        painter.setPen(QPen(DesignTokens::blueMedium.resolved(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

} // namespace zavovoz
