#include "AutomationEditor/AutomationActionTypeDropdown.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetInputContainerChrome.h"
#include "DesignSystem/SheetLabel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace zavovoz {

namespace {
const char* const selectedProperty = "zavovozSelectedRow";
} // namespace

QAction* AutomationActionTypeMenuLabel::addTo(QMenu* menu) const
{
    QAction* action
        = menu->addAction(menuSymbolIcon(systemImage), isSelected ? title + QStringLiteral("\t\u2713") : title);
    action->setProperty(selectedProperty, isSelected);
    return action;
}

bool AutomationActionTypeMenuLabel::isSelectedRow(const QAction* action)
{
    return action->property(selectedProperty).toBool();
}

AutomationActionTypeDropdown::AutomationActionTypeDropdown(const QString& title, const QString& placeholder,
    AutomationActionKind selection, const QList<AutomationActionKind>& actionKinds, int maxWidth, QWidget* parent)
    : QWidget(parent)
    , m_box(new SheetInputContainerChrome(SheetFieldSize::regular, SheetInputContainerChrome::Hover::followsPointer))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("action-form-type"));
    setMaximumWidth(maxWidth);
    setToolTip(title);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->addWidget(new SheetLabel(title, DesignTokens::captionFont, DesignTokens::textSecondary));

    const QString shown = zavovoz::title(selection).isEmpty() ? placeholder : zavovoz::title(selection);
    auto* icon = new SafeSymbol(systemImage(selection), QStringLiteral("circle"));
    icon->setColor(DesignTokens::textPrimary);
    m_box->addWidget(icon);
    m_selection = new SheetLabel(shown, DesignTokens::bodyFont, DesignTokens::textPrimary);
    m_selection->setObjectName(QStringLiteral("action-type-selection"));
    m_box->addWidget(m_selection, 1);
    auto* chevron = new SafeSymbol(QStringLiteral("chevron.up.chevron.down"), QStringLiteral("chevron.down"));
    chevron->setGlyphSize(10);
    chevron->setColor(DesignTokens::textTertiary);
    m_box->addWidget(chevron);
    m_box->setCursor(Qt::PointingHandCursor);
    m_box->setFocusPolicy(Qt::StrongFocus);
    m_box->setAccessibleName(title + QStringLiteral(", ") + shown);
    m_box->setToolTip(title);
    m_box->installEventFilter(this);
    // The title belongs to the control: a click on it opens the menu, and the pointer over it
    // lights the box.
    m_box->setHoverArea(this);
    installEventFilter(this);
    stack->addWidget(m_box);

    m_menu->setObjectName(QStringLiteral("action-type-menu"));
    m_menu->setFont(DesignTokens::bodyFont.font());
    for (const AutomationActionKind kind : actionKinds) {
        QAction* row
            = AutomationActionTypeMenuLabel { zavovoz::title(kind), systemImage(kind), kind == selection }.addTo(
                m_menu);
        connect(row, &QAction::triggered, this, [this, kind] { emit selectKind(kind); });
    }
}

void AutomationActionTypeDropdown::openMenu() { m_menu->popup(m_box->mapToGlobal(QPoint(0, m_box->height()))); }

bool AutomationActionTypeDropdown::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_box || watched == this) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        openMenu();
        return true;
    }
    if (watched == m_box) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                openMenu();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zavovoz
