#include "AutomationsWorkspace/AutomationListRow.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/Rows/SheetSidebarButtonRow.h"
#include "DesignSystem/SafeSymbol.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/SheetPopover.h"
#include "DesignSystem/Surfaces/SheetPopoverContainer.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"
#include "Store/AutomationRuns/StoreAutomations.h"
#include "Store/Core/SpreadsheetStore.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

QString symbolOf(const Automation& automation)
{
    return automation.trigger.isSelected ? systemImage(automation.trigger.kind) : QStringLiteral("bolt");
}

} // namespace

AutomationListRow::AutomationListRow(SpreadsheetStore& store, const Automation& automation, bool isSelected,
    std::function<void()> selectAction, std::function<void()> deleteAction, int optionsButtonSize, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_automation(automation)
    , m_selected(isSelected)
    , m_selectAction(std::move(selectAction))
    , m_deleteAction(std::move(deleteAction))
    , m_optionsButtonSize(optionsButtonSize)
{
    setObjectName(QStringLiteral("automation-list-row"));
    setFixedHeight(rowHeight);
    setAttribute(Qt::WA_Hover);
    m_name = new SheetElidedLabel(automation.name, DesignTokens::sidebarFont, DesignTokens::textPrimary);
    m_spinner = new SheetProgressSpinner;
    m_spinner->setObjectName(QStringLiteral("automation-list-row-running"));
    m_spinner->setAccessibleName(QStringLiteral("Running"));
    m_spinner->hide();
    m_button = new SheetSidebarButtonRow(isSelected, rowHeight, 12, DesignTokens::textPrimary, symbolOf(automation),
        isSelected ? DesignTokens::plum : DesignTokens::textTertiary, m_name, m_spinner, this);
    m_button->setObjectName(QStringLiteral("automation-list-row-button"));
    m_button->setAccessibleDescription(QLatin1String(hint));
    m_button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        if (m_selectAction)
            m_selectAction();
    });
    connect(m_button, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu* menu = makeOptionsMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_button->mapToGlobal(position));
    });

    m_options = new SheetButton(SheetButtonVariant::icon, QString(), this);
    m_options->setObjectName(QStringLiteral("automation-list-row-options"));
    m_options->setSymbol(QStringLiteral("ellipsis"));
    m_options->setSymbolSize(14);
    // Shown only while the pointer is over the row, and lit all that time.
    m_options->setHoverFromOwner(false);
    m_options->setFixedSize(optionsButtonSize, optionsButtonSize);
    m_options->setToolTip(QStringLiteral("Automation options"));
    m_options->setAccessibleName(QStringLiteral("Automation options"));
    m_options->setGraphicsEffect(new QGraphicsOpacityEffect(m_options));
    m_options->hide();
    connect(m_options, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeOptionsMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_options->mapToGlobal(QPoint(0, m_options->height())));
    });
    refresh();
}

void AutomationListRow::setAutomation(const Automation& automation, bool isSelected)
{
    m_automation = automation;
    m_selected = isSelected;
    m_button->setSelected(isSelected);
    m_button->icon()->setSymbols(symbolOf(automation), QString());
    m_button->icon()->setColor(isSelected ? DesignTokens::plum : DesignTokens::textTertiary);
    m_name->setText(automation.name);
    refresh();
}

void AutomationListRow::refresh()
{
    const bool running = m_store.automations().isAutomationRunning(m_automation.id);
    // Over a running row the options button takes the spinner's place.
    m_spinner->setVisible(running && !m_hovered);
    const QString help = statusHelpText();
    m_button->setToolTip(help);
    m_button->setAccessibleName(m_automation.name);
}

QString AutomationListRow::statusHelpText() const
{
    if (m_store.automations().isAutomationRunning(m_automation.id))
        return m_automation.name + QStringLiteral(". Running now.");
    if (m_automation.trigger.isSelected)
        return m_automation.name + QStringLiteral(". ") + title(m_automation.trigger.kind);
    return m_automation.name + QStringLiteral(". Choose trigger.");
}

QMenu* AutomationListRow::makeOptionsMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("automation-list-row-menu"));
    QAction* rename = menu->addAction(menuSymbolIcon(u"pencil"), QStringLiteral("Rename"));
    rename->setObjectName(QStringLiteral("automation-rename-action"));
    rename->setData(QStringLiteral("pencil"));
    NextTurn::onTriggered(rename, this, [this] { beginRename(); });
    QAction* remove = menu->addAction(menuSymbolIcon(u"trash"), QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("automation-delete-action"));
    remove->setData(QStringLiteral("trash"));
    NextTurn::onTriggered(remove, this, [this] {
        if (m_deleteAction)
            m_deleteAction();
    });
    return menu;
}

void AutomationListRow::beginRename()
{
    if (m_renamePopover)
        m_renamePopover->close();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SheetLabel(
        QStringLiteral("Rename automation"), DesignTokens::bodyFont, DesignTokens::textPrimary, content));
    auto* chrome = new SheetTextFieldChrome(SheetFieldSize::regular, nullptr, content);
    chrome->setFocusBorder(SheetFieldChrome::FocusBorder::ignored);
    chrome->setFixedWidth(240);
    m_renameField = chrome->lineEdit();
    m_renameField->setObjectName(QStringLiteral("automation-rename-field"));
    m_renameField->setPlaceholderText(QStringLiteral("Automation name"));
    m_renameField->setAccessibleName(QStringLiteral("Automation name"));
    // Every rename starts from the stored name; Return does not rename.
    m_renameField->setText(m_automation.name);
    column->addWidget(chrome);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* done = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Done"), content);
    done->setObjectName(QStringLiteral("automation-rename-done"));
    connect(done, &QAbstractButton::clicked, this, &AutomationListRow::commitRename);
    row->addWidget(done);
    column->addLayout(row);

    auto* popover = new SheetPopover(new SheetPopoverContainer(240 + 32, content), this);
    popover->setObjectName(QStringLiteral("automation-rename-popover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    m_renamePopover = popover;
    popover->showBelow(this);
    // Beside the row, on its trailing side.
    popover->move(mapToGlobal(QPoint(width() + 4, 0)));
    m_renameField->setFocus(Qt::PopupFocusReason);
}

void AutomationListRow::commitRename()
{
    const QString name = m_renameField ? m_renameField->text().trimmed() : QString();
    m_store.automations().renameAutomation(m_automation.id, name, QStringLiteral("Renamed automation"));
    // Closed whether or not the store took the name; a refusal's reason is in the status line.
    if (m_renamePopover)
        m_renamePopover->close();
}

void AutomationListRow::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_options->setHoverFromOwner(hovered);
    auto* effect = static_cast<QGraphicsOpacityEffect*>(m_options->graphicsEffect());
    auto* fade = new QPropertyAnimation(effect, "opacity", m_options);
    fade->setDuration(DesignTokens::hoverAnimation.milliseconds);
    fade->setEasingCurve(DesignTokens::hoverAnimation.easing());
    fade->setStartValue(hovered ? 0.0 : 1.0);
    fade->setEndValue(hovered ? 1.0 : 0.0);
    if (hovered)
        m_options->show();
    else
        connect(fade, &QPropertyAnimation::finished, m_options, [this] {
            if (!m_hovered)
                m_options->hide();
        });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_options->raise();
    refresh();
}

void AutomationListRow::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void AutomationListRow::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void AutomationListRow::resizeEvent(QResizeEvent*)
{
    m_button->setGeometry(rect());
    m_options->move(width() - 4 - m_optionsButtonSize, (height() - m_optionsButtonSize) / 2);
}

} // namespace zavovoz
