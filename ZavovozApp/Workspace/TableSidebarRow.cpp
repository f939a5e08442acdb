/*
 * Turns raw pointer and key events on one table's row into signals, and draws the row, its
 * floating copy during a drag and the popover for adding a table. The row keeps two faces in the
 * same rectangle, a button and a rename field, and setEditing decides which one shows. One event
 * filter watches both faces and lets nearly everything through, so clicking, dragging and typing
 * keep their usual behaviour. The floating copy holds no state of its own and reapplies its model
 * on every change. The popover's entries only emit signals, and whoever receives them hides it.
 */
#include "Workspace/TableSidebarRow.h"

#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/Rows/SheetPopoverOptionRow.h"
#include "DesignSystem/Rows/SheetSidebarButtonRow.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetTextFieldChrome.h"
#include "DesignSystem/Surfaces/KitShapes.h"
#include "Workspace/TableSidebarDrag.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace zavovoz {

// --- a table's row ---

TableSidebarRow::TableSidebarRow(const QUuid& tableID, QWidget* list)
    : QWidget(list)
    , m_tableID(tableID)
    , m_list(list)
{
    // The sidebar places rows by multiplying their index by this height, so a row must not grow
    // with its content.
    setFixedHeight(height);
    m_titleLabel = new SheetElidedLabel(QString(), DesignTokens::sidebarFont, DesignTokens::textPrimary);
    m_count = new SheetLabel(QString(), DesignTokens::sidebarFont, DesignTokens::textTertiary);
    m_count->setObjectName(QStringLiteral("table-sidebar-record-count"));
    // Hidden until setRecordCount gets a value, so that a table without a count shows no empty
    // label.
    m_count->hide();
    m_button = new SheetSidebarButtonRow(false, height, rowHorizontalPadding, DesignTokens::textPrimary,
        QStringLiteral("tablecells"), DesignTokens::textTertiary, m_titleLabel, m_count, this);
    m_button->setAccessibleDescription(QLatin1String(hint));
    m_button->setContextMenuPolicy(Qt::CustomContextMenu);
    // The button covers the whole row and receives the mouse events itself, so the row sees them
    // only through this filter.
    m_button->installEventFilter(this);
    connect(m_button, &QAbstractButton::clicked, this, &TableSidebarRow::selectRequested);
    connect(m_button, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        QMenu* menu = makeContextMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_button->mapToGlobal(position));
    });

    m_renameField = new QLineEdit;
    m_renameField->setPlaceholderText(QStringLiteral("Table name"));
    m_renameField->setToolTip(QStringLiteral("Rename table"));
    m_renameField->setAccessibleName(QStringLiteral("Table name"));
    m_renameField->setFont(DesignTokens::sidebarFont.font());
    m_renameChrome = new SheetTextFieldChrome(SheetFieldSize::compact, m_renameField, this);
    m_renameChrome->hide();
    m_renameField->installEventFilter(this);
    connect(m_renameField, &QLineEdit::returnPressed, this, [this] { emit commitRequested(m_renameField->text()); });
}

void TableSidebarRow::setTitle(const QString& title)
{
    m_title = title;
    m_titleLabel->setText(title);
    // For a table called Orders the tooltip reads "Orders. Double-click to rename. Right-click for
    // table options."
    m_button->setToolTip(title + QStringLiteral(". ") + QLatin1String(hint));
    m_button->setAccessibleName(title);
}

void TableSidebarRow::setRecordCount(const std::optional<qint64>& count)
{
    // No value hides the label, while a zero would be shown as 0; the sidebar passes no value for
    // a table without records.
    m_count->setVisible(count.has_value());
    m_count->setText(count ? QString::number(*count) : QString());
}

void TableSidebarRow::setSelected(bool selected) { m_button->setSelected(selected); }

void TableSidebarRow::setEditing(bool editing)
{
    // The sidebar calls this for every row on each rebuild. Without this return, a store change in
    // the middle of a rename would put the title back over the user's draft.
    if (m_editing == editing)
        return;
    // Set before the field is hidden: hiding a focused field makes it lose the focus, and
    // filterRenameEvent would take that for a commit if this were still true. That is how Escape
    // drops the draft.
    m_editing = editing;
    m_button->setVisible(!editing);
    m_renameChrome->setVisible(editing);
    if (!editing)
        return;
    // The double-click that opened the rename may still hold the button down, and without this
    // reset an earlier press could turn the next move into a drag.
    m_pressPosition.reset();
    m_dragging = false;
    m_renameField->setText(m_title);
    // A window that was not active when the field asked for the focus selects once it gets it.
    m_selectAllOnFocus = true;
    // By the time the timer fires the row may be deleted or the rename over, so both are checked
    // again before the focus is taken.
    QPointer<TableSidebarRow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_editing)
            return;
        self->m_renameField->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, self, [self] {
            // In an inactive window the field has no focus yet; the flag then stays set and the
            // FocusIn branch of filterRenameEvent selects the text later.
            if (self && self->m_renameField->hasFocus()) {
                self->m_selectAllOnFocus = false;
                self->m_renameField->selectAll();
            }
        });
    });
}

void TableSidebarRow::setDragSource(bool isSource)
{
    // The widget owns its effect, and setting null or another one deletes the previous. The
    // sidebar can therefore call this for each row on each layout without effects piling up.
    if (!isSource) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(TableSidebarDrag::draggedRowOpacity);
    setGraphicsEffect(effect);
}

QMenu* TableSidebarRow::makeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    QAction* rename = menu->addAction(menuSymbolIcon(u"pencil"), QStringLiteral("Rename table"));
    rename->setObjectName(QStringLiteral("rename-table-action"));
    rename->setData(QStringLiteral("pencil"));
    // On the next turn: what the sidebar does may rebuild its rows, this one and its menu
    // among them, and the menu must not go while it still handles the click.
    NextTurn::onTriggered(rename, this, [this] { emit renameRequested(); });
    QAction* remove = menu->addAction(menuSymbolIcon(u"trash"), QStringLiteral("Delete table"));
    remove->setObjectName(QStringLiteral("delete-table-action"));
    remove->setData(QStringLiteral("trash"));
    NextTurn::onTriggered(remove, this, [this] { emit deleteRequested(); });
    return menu;
}

void TableSidebarRow::resizeEvent(QResizeEvent*)
{
    // Both faces are sized together, so the hidden one already fits when setEditing shows it.
    m_button->setGeometry(rect());
    m_renameChrome->setGeometry(rect());
}

// Converts from the button's coordinates to the list's at the moment of the event, so the result
// stays right while the row itself glides to a new slot. In the third row, whose top is at 56, a
// pointer 10 pixels below the button's top gives 66.
qreal TableSidebarRow::listY(const QPointF& buttonPosition) const
{
    return m_button->mapTo(m_list, buttonPosition.toPoint()).y();
}

bool TableSidebarRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button)
        return filterButtonEvent(event);
    if (watched == m_renameField)
        return filterRenameEvent(event);
    return QWidget::eventFilter(watched, event);
}

bool TableSidebarRow::filterButtonEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !m_editing) {
            m_pressPosition = mouse->position();
            m_dragging = false;
        }
        // Returning false, here and in the other branches, hands the event on to the button, which
        // still needs it to show the press and to emit clicked.
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A move counts only after a left press recorded here and while that button is still down,
        // so plain hovering reports nothing.
        if (!m_pressPosition || !(mouse->buttons() & Qt::LeftButton) || m_editing)
            return false;
        const QPointF moved = mouse->position() - *m_pressPosition;
        // The straight-line distance decides: 3 pixels across and 4 down count as 5. Once a drag
        // has begun the test is skipped, so coming back near the starting point keeps reporting
        // positions.
        if (!m_dragging && std::hypot(moved.x(), moved.y()) < TableSidebarDrag::minimumDistance)
            return false;
        m_dragging = true;
        emit dragChanged(listY(mouse->position()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Remembered first, because the state is cleared before dragEnded goes out; its receiver
        // then finds the row at rest.
        const bool wasDragging = m_dragging;
        m_pressPosition.reset();
        m_dragging = false;
        if (wasDragging && !m_editing)
            emit dragEnded(listY(mouse->position()));
        return false;
    }
    // Qt delivers the second press of a double-click as this event instead of a press, so no press
    // position is recorded and it cannot start a drag.
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            emit renameRequested();
        return false;
    default:
        return false;
    }
}

bool TableSidebarRow::filterRenameEvent(QEvent* event)
{
    // Returning true swallows Escape, so neither the field nor a widget around it acts on the key
    // as well.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        emit cancelRequested();
        return true;
    }
    // Works once per rename, so that getting the focus back later leaves the user's own selection
    // alone. The selecting waits a turn because a filter runs before the field's own handling of
    // the event, which may change the selection.
    if (event->type() == QEvent::FocusIn && m_selectAllOnFocus) {
        m_selectAllOnFocus = false;
        QTimer::singleShot(0, m_renameField, [field = m_renameField] { field->selectAll(); });
    }
    // Clicking elsewhere commits the draft; after Return the sidebar has left rename mode and
    // ignores this second commit.
    if (event->type() == QEvent::FocusOut && m_editing)
        emit commitRequested(m_renameField->text());
    return false;
}

// --- the floating row ---

TableSidebarDragPreview::TableSidebarDragPreview(TableSidebarDragPreviewModel& model, QWidget* list)
    : QWidget(list)
    , m_model(model)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
    setFixedHeight(TableSidebarRow::height);
    hide();
    connect(&m_model, &TableSidebarDragPreviewModel::isActiveChanged, this, &TableSidebarDragPreview::follow);
    connect(&m_model, &TableSidebarDragPreviewModel::titleChanged, this, &TableSidebarDragPreview::follow);
    connect(&m_model, &TableSidebarDragPreviewModel::yChanged, this, &TableSidebarDragPreview::follow);
}

// All three model signals lead here and each call applies position, visibility and title afresh,
// so the order in which they arrive does not matter. The width is read from the list every time,
// since the list may have been resized.
void TableSidebarDragPreview::follow()
{
    if (parentWidget())
        setFixedWidth(parentWidget()->width());
    move(0, qRound(m_model.y()));
    setVisible(m_model.isActive());
    if (m_model.isActive())
        raise();
    // A new title changes neither size nor position, so a repaint has to be asked for.
    update();
}

void TableSidebarDragPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = DesignTokens::blue.resolved();
    outline.setAlphaF(0.5);
    KitShapes::fillAndStroke(painter, QRectF(rect()), 4, DesignTokens::appBackground.resolved(), outline);
    painter.setFont(DesignTokens::sidebarFont.font());
    painter.setPen(DesignTokens::textPrimary.resolved());
    // The same insets as in a real row: at a width of 200 the text gets 200 - 2 × 12 = 176, and a
    // longer title ends in an ellipsis.
    const QRect text
        = rect().adjusted(TableSidebarRow::rowHorizontalPadding, 0, -TableSidebarRow::rowHorizontalPadding, 0);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(m_model.title(), Qt::ElideRight, text.width()));
}

// --- the new-table popover ---

NewTableOptionsPopover::NewTableOptionsPopover(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("new-table-options"));
    // Lets what lies behind show through outside the rounded corners that paintEvent draws.
    setAttribute(Qt::WA_TranslucentBackground);
    // At least the standard width, and as wide as its entries need in the font at hand, so
    // that neither title is cut short.
    setMinimumWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(4);
    m_scratch = new SheetPopoverOptionRow(
        QStringLiteral("Start from scratch"), QStringLiteral("tablecells"), DesignTokens::textPrimary, false, this);
    m_scratch->setObjectName(QStringLiteral("new-table-start-from-scratch"));
    m_import = new SheetPopoverOptionRow(QStringLiteral("Import CSV/Excel"), QStringLiteral("square.and.arrow.down"),
        DesignTokens::textPrimary, false, this);
    m_import->setObjectName(QStringLiteral("new-table-import"));
    column->addWidget(m_scratch);
    column->addWidget(m_import);
    connect(m_scratch, &QAbstractButton::clicked, this, &NewTableOptionsPopover::startFromScratch);
    connect(m_import, &QAbstractButton::clicked, this, &NewTableOptionsPopover::importFile);
}

void NewTableOptionsPopover::showBeside(QWidget* anchor)
{
    // The size must be settled first, because the limits below subtract it.
    adjustSize();
    QPoint origin = anchor->mapToGlobal(QPoint(anchor->width() + 4, 0));
    if (const QScreen* screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // The class constant named width hides the inherited method, hence the qualified call. On
        // a screen whose available area runs from 0 to 1919, a popover 190 wide starts at 1729 at
        // the latest.
        origin.setX(std::min(origin.x(), available.right() - QWidget::width()));
        origin.setY(std::min(origin.y(), available.bottom() - height()));
    }
    move(origin);
    show();
}

void NewTableOptionsPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitShapes::fillAndStroke(painter, QRectF(rect()), DesignTokens::cornerRadius,
        DesignTokens::appBackground.resolved(), DesignTokens::border.resolved());
}

// Tied to hiding rather than to a choice, so a click outside that dismisses the popover is
// reported like a chosen entry.
void NewTableOptionsPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace zavovoz
