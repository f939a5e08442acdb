#include "Workspace/Kanban/KanbanBoardHeader.h"

#include "DesignSystem/AnchoredMenu.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/ColumnTypeLabel.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreKanban.h"

#include <QHBoxLayout>
#include <QMenu>

namespace zavovoz {

KanbanBoardHeader::KanbanBoardHeader(SpreadsheetStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_menus(new AnchoredMenu(this))
{
    setObjectName(QStringLiteral("kanban-header"));
    setFixedHeight(headerHeight);
    m_fieldLabel = new ColumnTypeLabel(SheetColumnType::singleSelect, QString());
    if (auto* title = m_fieldLabel->findChild<SheetLabel*>()) {
        title->setFont(DesignTokens::bodyMediumFont.font());
        title->setColor(DesignTokens::textPrimary);
    }
    m_group = new SheetButton(SheetButtonVariant::toolbar, QStringLiteral("Group"));
    m_group->setObjectName(QStringLiteral("kanban-group-menu"));
    m_group->setSymbol(QStringLiteral("slider.horizontal.3"));
    m_hidden = new SheetButton(SheetButtonVariant::toolbar, QStringLiteral("Hidden"));
    m_hidden->setObjectName(QStringLiteral("kanban-hidden-menu"));
    m_hidden->setSymbol(QStringLiteral("eye"));
    m_hidden->hide();
    connect(m_group, &QAbstractButton::clicked, this, &KanbanBoardHeader::openGroupMenu);
    connect(m_hidden, &QAbstractButton::clicked, this, &KanbanBoardHeader::openHiddenMenu);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    row->addWidget(m_fieldLabel);
    row->addWidget(m_group);
    row->addWidget(m_hidden);
    row->addStretch(1);
}

void KanbanBoardHeader::setBoard(const KanbanBoard& board)
{
    m_fieldLabel->setTitle(board.groupFieldName);
    m_hiddenColumns = board.hiddenColumns;
    m_hidden->setVisible(!m_hiddenColumns.isEmpty());
}

QMenu* KanbanBoardHeader::openMenu() const { return m_menus->open(); }

void KanbanBoardHeader::openGroupMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("kanban-group-choices"));
    for (const KanbanFieldChoice& choice : m_store.kanban().kanbanGroupFieldChoices()) {
        // A menu entry holds one leading mark: the chosen field shows the check in place of the
        // type's symbol, as the board menus of the gallery do.
        QAction* action = menu->addAction(choice.isSelected ? menuSymbolIcon(QStringLiteral("checkmark"))
                                                            : columnTypeIcon(SheetColumnType::singleSelect),
            menuTitleAsWritten(choice.name));
        const QUuid id = choice.id;
        // Choosing the selected field too regroups, which brings back every hidden column.
        connect(action, &QAction::triggered, this, [this, id] { m_store.kanban().setKanbanGroupField(id); });
    }
    m_menus->popUp(menu, m_group, 4);
}

void KanbanBoardHeader::openHiddenMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("kanban-hidden-columns"));
    for (const KanbanBoardColumn& column : std::as_const(m_hiddenColumns)) {
        QAction* action = menu->addAction(menuTitleAsWritten(column.title));
        connect(action, &QAction::triggered, this, [this, column] { showHiddenColumn(column); });
    }
    m_menus->popUp(menu, m_hidden, 4);
}

void KanbanBoardHeader::showHiddenColumn(const KanbanBoardColumn& column)
{
    if (!column.optionID)
        return;
    m_store.kanban().showKanbanColumn(*column.optionID);
}

} // namespace zavovoz
