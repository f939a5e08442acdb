#include "Workspace/Kanban/KanbanBoardView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreKanban.h"
#include "Support/UuidText.h"
#include "Workspace/Kanban/KanbanBoardHeader.h"
#include "Workspace/Kanban/KanbanCardList.h"
#include "Workspace/Kanban/KanbanColumnView.h"
#include "Workspace/Kanban/KanbanSetupView.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

// A card being dragged under the pointer: its title on a card-shaped panel.
QPixmap kanbanDragImage(const QString& title, qreal devicePixelRatio)
{
    const QSize size(KanbanColumnView::columnWidth - 2 * KanbanColumnView::inset, 44);
    QPixmap image(size * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.92);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, DesignTokens::hoverFill.resolved());
    painter.setPen(QPen(DesignTokens::blue.resolved(), 1));
    painter.drawPath(shape);
    painter.setFont(DesignTokens::bodyMediumFont.font());
    painter.setPen(DesignTokens::textPrimary.resolved());
    const QRect text = QRect(QPoint(0, 0), size).adjusted(12, 0, -12, 0);
    painter.drawText(
        text, Qt::AlignVCenter | Qt::AlignLeft, painter.fontMetrics().elidedText(title, Qt::ElideRight, text.width()));
    return image;
}

} // namespace

KanbanBoardView::KanbanBoardView(SpreadsheetStore& store, OpenRecordSheet openRecordSheet, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_openRecordSheet(std::move(openRecordSheet))
    , m_dragStarter([](QDrag& drag) { return drag.exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction); })
{
    setObjectName(QStringLiteral("kanban-board"));
    Appearance::repaintOnChange(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&m_store, &SpreadsheetStore::workbookChanged, this, &KanbanBoardView::refresh);
    connect(&m_store, &SpreadsheetStore::dataRevisionChanged, this, &KanbanBoardView::refresh);
    connect(&m_store, &SpreadsheetStore::viewConfigRevisionChanged, this, &KanbanBoardView::refresh);
    connect(&m_store.kanban().builds(), &BoardStateBuilds::arrived, this, &KanbanBoardView::refresh);
    refresh();
}

void KanbanBoardView::refresh()
{
    if (m_store.workbook().sheets().isEmpty())
        return;
    const KanbanBoard& board = m_store.kanban().kanbanBoard();
    if (board.needsGroupingField)
        showSetup();
    else
        showBoard(board);
}

void KanbanBoardView::showSetup()
{
    if (m_setup)
        return;
    if (m_boardPart) {
        m_boardPart->hide();
        m_boardPart->deleteLater();
        m_boardPart = nullptr;
        m_header = nullptr;
        m_area = nullptr;
        m_columns.clear();
        m_columnIDs.clear();
    }
    m_setup = new KanbanSetupView(m_store, KanbanSetupView::Mode::activeView);
    layout()->addWidget(m_setup);
}

void KanbanBoardView::showBoard(const KanbanBoard& board)
{
    if (m_setup) {
        m_setup->hide();
        // Its row's click is still on the stack.
        m_setup->deleteLater();
        m_setup = nullptr;
    }
    if (!m_boardPart) {
        m_boardPart = new QWidget;
        auto* part = new QVBoxLayout(m_boardPart);
        part->setContentsMargins(0, 0, 0, 0);
        part->setSpacing(0);
        m_header = new KanbanBoardHeader(m_store);
        m_area = new QScrollArea;
        m_area->setObjectName(QStringLiteral("kanban-columns"));
        m_area->setFrameShape(QFrame::NoFrame);
        m_area->setWidgetResizable(false);
        m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_area->viewport()->setAutoFillBackground(false);
        m_area->viewport()->installEventFilter(this);
        // Only so that a drag between or beside the columns still scrolls them; it drops nothing.
        m_area->viewport()->setAcceptDrops(true);
        m_strip = new QWidget;
        m_strip->setAutoFillBackground(false);
        m_stripRow = new QHBoxLayout(m_strip);
        m_stripRow->setContentsMargins(areaInset, areaInset, areaInset, areaInset);
        m_stripRow->setSpacing(columnSpacing);
        m_stripRow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_area->setWidget(m_strip);
        part->addWidget(m_header);
        part->addWidget(new HairlineDivider);
        part->addWidget(m_area, 1);
        layout()->addWidget(m_boardPart);
    }
    m_header->setBoard(board);
    QStringList ids;
    for (const KanbanBoardColumn& column : board.columns)
        ids.append(column.id);
    if (ids != m_columnIDs)
        rebuildColumns(board);
    for (qsizetype index = 0; index < m_columns.size(); ++index)
        m_columns.at(index)->setColumn(board.columns.at(index), board.columns);
}

void KanbanBoardView::rebuildColumns(const KanbanBoard& board)
{
    // Columns go later: a card's own drag or menu may still be running in one of them.
    for (KanbanColumnView* column : std::as_const(m_columns)) {
        column->hide();
        m_stripRow->removeWidget(column);
        column->deleteLater();
    }
    m_columns.clear();
    m_columnIDs.clear();
    for (const KanbanBoardColumn& column : board.columns) {
        KanbanColumnView* view = makeColumn(column);
        m_stripRow->addWidget(view, 0, Qt::AlignTop);
        m_columns.append(view);
        m_columnIDs.append(column.id);
    }
    layoutColumns();
}

KanbanColumnView* KanbanBoardView::makeColumn(const KanbanBoardColumn& column)
{
    auto* view = new KanbanColumnView(column);
    KanbanCardList* cards = view->cardList();
    connect(cards, &KanbanCardList::openRecord, this, [this](const QUuid& recordID) {
        if (m_openRecordSheet)
            m_openRecordSheet(KanbanRecordSheet::edit(recordID));
    });
    connect(cards, &KanbanCardList::addRecord, this, [this, view] {
        if (m_openRecordSheet)
            m_openRecordSheet(KanbanRecordSheet::create(view->column()));
    });
    connect(cards, &KanbanCardList::moveCard, this, &KanbanBoardView::moveRecord);
    connect(cards, &KanbanCardList::cardDragStarted, this, &KanbanBoardView::dragCard);
    view->installEventFilter(this);
    connect(view, &KanbanColumnView::recordDropped, this,
        [this, view](const QUuid& recordID) { moveRecord(recordID, view->column()); });
    return view;
}

void KanbanBoardView::layoutColumns()
{
    if (!m_area)
        return;
    const QSize space = m_area->viewport()->size();
    const int height = std::max(space.height() - 2 * areaInset, minimumColumnHeight);
    for (KanbanColumnView* column : std::as_const(m_columns))
        column->setFixedHeight(height);
    const qsizetype count = m_columns.size();
    const int width = 2 * areaInset + int(count) * KanbanColumnView::columnWidth
        + int(std::max<qsizetype>(count - 1, 0)) * columnSpacing;
    m_strip->resize(std::max(width, space.width()), std::max(height + 2 * areaInset, space.height()));
}

bool KanbanBoardView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_area && watched == m_area->viewport() && event->type() == QEvent::Resize)
        layoutColumns();
    // Beside or between the columns the area only keeps the moves coming; it takes no drop.
    const bool overArea = m_area && watched == m_area->viewport();
    if (overArea && event->type() == QEvent::DragEnter) {
        static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        return true;
    }
    if ((overArea || m_columns.contains(qobject_cast<KanbanColumnView*>(watched)))
        && event->type() == QEvent::DragMove) {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        scrollTowardsEdge(static_cast<QWidget*>(watched)->mapToGlobal(drag->position().toPoint()));
        if (overArea) {
            drag->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KanbanBoardView::moveRecord(const QUuid& recordID, const KanbanBoardColumn& column)
{
    // After the event that asked for it, so that no column is rebuilt under its own handler.
    QPointer<KanbanBoardView> self(this);
    const std::optional<QUuid> optionID = column.optionID;
    const std::optional<QString> groupValue = column.groupValue;
    QTimer::singleShot(0, this, [self, recordID, optionID, groupValue] {
        if (self)
            self->m_store.kanban().moveKanbanCard(recordID, optionID, groupValue);
    });
}

void KanbanBoardView::dragCard(const KanbanCard& card)
{
    auto* data = new QMimeData;
    data->setText(UuidText::format(card.id));
    // The board, not the card's list: a column rebuilt during the drag goes while it runs.
    // The platform's drag deletes it once it ends.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(kanbanDragImage(card.title, devicePixelRatioF()));
    drag->setHotSpot(QPoint(24, 12));
    m_dragged = card.id;
    QPointer<KanbanBoardView> self(this);
    m_dragStarter(*drag);
    if (!self)
        return;
    // The columns take the drop themselves; a drag given up over one leaves no highlight behind.
    m_dragged.reset();
    for (KanbanColumnView* column : std::as_const(m_columns))
        column->setDropTargeted(false);
}

void KanbanBoardView::scrollTowardsEdge(const QPoint& globalPosition)
{
    // Near an edge of the columns the board scrolls towards it.
    const QPoint inArea = m_area->viewport()->mapFromGlobal(globalPosition);
    QScrollBar* bar = m_area->horizontalScrollBar();
    if (inArea.x() < 24)
        bar->setValue(bar->value() - 24);
    else if (inArea.x() > m_area->viewport()->width() - 24)
        bar->setValue(bar->value() + 24);
}

void KanbanBoardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
