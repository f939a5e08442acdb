#include "Workspace/Kanban/KanbanBoardView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/HairlineDivider.h"
#include "Model/Workbook.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreKanban.h"
#include "Workspace/Kanban/KanbanBoardHeader.h"
#include "Workspace/Kanban/KanbanCardList.h"
#include "Workspace/Kanban/KanbanColumnView.h"
#include "Workspace/Kanban/KanbanSetupView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

// The card under the pointer while it is dragged: its title on a card-shaped panel.
class KanbanDragPreview : public QWidget {
public:
    KanbanDragPreview(const QString& title, QWidget* parent)
        : QWidget(parent)
        , m_title(title)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(KanbanColumnView::columnWidth - 2 * KanbanColumnView::inset, 44);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(0.92);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, DesignTokens::hoverFill.resolved());
        painter.setPen(QPen(DesignTokens::blue.resolved(), 1));
        painter.drawPath(shape);
        painter.setFont(DesignTokens::bodyMediumFont.font());
        painter.setPen(DesignTokens::textPrimary.resolved());
        const QRect text = rect().adjusted(12, 0, -12, 0);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(m_title, Qt::ElideRight, text.width()));
    }

private:
    QString m_title;
};

} // namespace

KanbanBoardView::KanbanBoardView(SpreadsheetStore& store, OpenRecordSheet openRecordSheet, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_openRecordSheet(std::move(openRecordSheet))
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
    connect(cards, &KanbanCardList::cardDragStarted, this, &KanbanBoardView::beginCardDrag);
    connect(cards, &KanbanCardList::cardDragMoved, this, &KanbanBoardView::continueCardDrag);
    connect(cards, &KanbanCardList::cardDragEnded, this, &KanbanBoardView::endCardDrag);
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

KanbanColumnView* KanbanBoardView::columnAt(const QPoint& globalPosition) const
{
    for (KanbanColumnView* column : m_columns) {
        if (column->isVisible() && column->rect().contains(column->mapFromGlobal(globalPosition)))
            return column;
    }
    return nullptr;
}

void KanbanBoardView::beginCardDrag(const KanbanCard& card, const QPoint& globalPosition)
{
    m_dragged = card.id;
    delete m_dragPreview;
    m_dragPreview = new KanbanDragPreview(card.title, this);
    m_dragPreview->show();
    m_dragPreview->raise();
    continueCardDrag(globalPosition);
}

void KanbanBoardView::continueCardDrag(const QPoint& globalPosition)
{
    KanbanColumnView* target = columnAt(globalPosition);
    for (KanbanColumnView* column : std::as_const(m_columns))
        column->setDropTargeted(column == target);
    if (m_dragPreview)
        m_dragPreview->move(mapFromGlobal(globalPosition) - QPoint(24, 12));
    // Near an edge of the columns the board scrolls towards it.
    if (m_area) {
        const QPoint inArea = m_area->viewport()->mapFromGlobal(globalPosition);
        QScrollBar* bar = m_area->horizontalScrollBar();
        if (inArea.x() < 24)
            bar->setValue(bar->value() - 24);
        else if (inArea.x() > m_area->viewport()->width() - 24)
            bar->setValue(bar->value() + 24);
    }
}

void KanbanBoardView::endCardDrag(const QUuid& recordID, const QPoint& globalPosition)
{
    KanbanColumnView* target = columnAt(globalPosition);
    for (KanbanColumnView* column : std::as_const(m_columns))
        column->setDropTargeted(false);
    delete m_dragPreview;
    m_dragged.reset();
    if (target)
        moveRecord(recordID, target->column());
}

void KanbanBoardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
