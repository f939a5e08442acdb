/*
 * Lays out, paints and handles one day slot without a layout object. The constructor fixes which
 * events become pills and how many are left over for the cell's lifetime, so a new height class
 * needs a new cell. Painting, tooltips and clicks share the same rectangle methods, so what is
 * drawn and what reacts stay in step. Pills and the add button are child widgets that take their
 * own clicks; the number, the "more" line and the empty space belong to the cell.
 */
#include "Workspace/Calendar/CalendarDayCell.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "Workspace/Calendar/CalendarEventPill.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

namespace zavovoz {

namespace {

// The header band runs from y 4 to 36, and the 22 point number square is centred in it.
constexpr int dayCellInsetX = 8;
constexpr int dayCellInsetY = 4;
constexpr int dayCellSpacing = 4;
constexpr int dayCellHeaderHeight = 32;
constexpr int dayCellNumberSide = 22;

// 4 + 32 + 4 = 40, the top of the first pill, or of the empty space in a day without events.
int dayCellFirstItemTop() { return dayCellInsetY + dayCellHeaderHeight + dayCellSpacing; }

int dayCellLineHeight() { return QFontMetrics(DesignTokens::captionMediumFont.font()).height(); }

} // namespace

// A slot without a date drops whatever events it is given, so it gets neither pills nor a "more"
// line. The open callback is copied into each pill, while the add callback is kept once by the
// cell.
CalendarDayCell::CalendarDayCell(const CalendarMonthDay& day, const CalendarDayEvents& events, bool isToday,
    int cellHeight, OpenEvent openEvent, AddRecord addRecord, QWidget* parent)
    : QWidget(parent)
    , m_day(day)
    , m_events(day.date ? events : CalendarDayEvents {})
    , m_isToday(isToday)
    , m_cellHeight(cellHeight)
    , m_addRecord(std::move(addRecord))
{
    setObjectName(QStringLiteral("calendar-cell-") + day.id);
    setMouseTracking(true);
    Appearance::repaintOnChange(this);
    // Five events in a cell 100 high give two pills and an overflow of 3. Below 82 there is one
    // pill and the overflow stays 0.
    const qsizetype shown = std::min<qsizetype>(m_events.size(), CalendarMonthModel::visibleEventLimit(cellHeight));
    for (qsizetype i = 0; i < shown; ++i)
        m_pills.append(new CalendarEventPill(m_events.at(i), openEvent, this));
    m_overflow = CalendarMonthModel::overflowCount(m_events.size(), cellHeight);

    const QString hint = QStringLiteral("Click empty space to add a record. Click an event to edit it.");
    setAccessibleDescription(hint);
    // Placeholders end here, so m_addButton stays null for them and must be checked before use.
    // Past this point the date is read without a check, which relies on a slot having its number
    // and date together, as monthDays builds them.
    if (!day.dayNumber) {
        setAccessibleName(QStringLiteral("Empty calendar cell"));
        return;
    }
    const QString number = QString::number(*day.dayNumber);
    const qsizetype count = m_events.size();
    if (count == 0) {
        setToolTip(QStringLiteral("Add record on day ") + number);
        setAccessibleName(QStringLiteral("Day ") + number + QStringLiteral(", no records"));
    } else {
        setToolTip(QStringLiteral("Add record on day ") + number + QStringLiteral(". Click an event to edit it."));
        setAccessibleName(QStringLiteral("Day ") + number + QStringLiteral(", ") + QString::number(count)
            + (count == 1 ? QStringLiteral(" record") : QStringLiteral(" records")));
    }
    m_addButton = new SheetButton(SheetButtonVariant::icon, QString(), this);
    m_addButton->setSymbol(QStringLiteral("plus"));
    m_addButton->setObjectName(QStringLiteral("calendar-cell-add"));
    m_addButton->setAccessibleName(QStringLiteral("Add record"));
    m_addButton->setToolTip(QStringLiteral("Add record"));
    // Hidden (so neither clickable nor reachable) until the pointer is over the cell.
    m_addButton->hide();
    // Copied into the callback because `day` is the caller's object and need not exist by the time
    // of a click.
    const QDate date = *day.date;
    connect(m_addButton, &QAbstractButton::clicked, this, [this, date] { m_addRecord(date); });
}

QString CalendarDayCell::overflowToolTip() const
{
    // Pills take the events from the front, so the rest start at the pill count: with two pills of
    // five events, the titles of the third to fifth are joined.
    QStringList titles;
    for (qsizetype i = m_pills.size(); i < m_events.size(); ++i)
        titles.append(m_events.at(i).title);
    return titles.join(QStringLiteral(", "));
}

QRect CalendarDayCell::dayNumberRect() const
{
    // With these insets the square is at x 8, y 4 + 5 = 9, and its last column is x 29.
    return { dayCellInsetX, dayCellInsetY + (dayCellHeaderHeight - dayCellNumberSide) / 2, dayCellNumberSide,
        dayCellNumberSide };
}

QRect CalendarDayCell::overflowRect() const
{
    // The null rectangle contains no point, so the tooltip test in event() fails without a
    // separate check for a missing line.
    if (m_overflow == 0)
        return {};
    // Each pill with its gap takes 26 points: after three pills the line would start at 40 + 78 =
    // 118, and it stays there only if its height also fits above the bottom inset.
    const int top = dayCellFirstItemTop() + int(m_pills.size()) * (CalendarEventPill::height + dayCellSpacing);
    if (top + dayCellLineHeight() <= height() - dayCellInsetY)
        return { dayCellInsetX, top, width() - 2 * dayCellInsetX, dayCellLineHeight() };
    // Below 112 points the line would fall off the cell's bottom: it takes the free header
    // space between the number and the add button instead.
    const int left = dayNumberRect().right() + 1 + dayCellSpacing;
    // In a cell 100 wide the line runs from x 34 to 56, which leaves 22 points; a narrower cell
    // can bring this down to zero but not below.
    const int right = width() - dayCellInsetX - 32 - dayCellSpacing;
    return { left, dayCellInsetY + (dayCellHeaderHeight - dayCellLineHeight()) / 2, std::max(0, right - left),
        dayCellLineHeight() };
}

int CalendarDayCell::fillerTop() const
{
    // The top tells the two places of the line apart: in the header it is at most 20, below the
    // pills it is past 40. A line in the header does not push the empty space down, so that starts
    // right after the pills, at 92 for two of them.
    if (m_overflow > 0 && overflowRect().top() > dayCellHeaderHeight)
        return overflowRect().bottom() + 1 + dayCellSpacing;
    return dayCellFirstItemTop() + int(m_pills.size()) * (CalendarEventPill::height + dayCellSpacing);
}

void CalendarDayCell::placeChildren()
{
    // Called on each resize, which is how children get their place after the grid sets the cell's
    // geometry. The width is held at zero for cells narrower than both insets.
    const int innerWidth = std::max(0, width() - 2 * dayCellInsetX);
    int top = dayCellFirstItemTop();
    for (CalendarEventPill* pill : std::as_const(m_pills)) {
        pill->setGeometry(dayCellInsetX, top, innerWidth, CalendarEventPill::height);
        top += CalendarEventPill::height + dayCellSpacing;
    }
    if (m_addButton) {
        const QSize size = m_addButton->sizeHint();
        m_addButton->setGeometry(width() - dayCellInsetX - size.width(),
            dayCellInsetY + (dayCellHeaderHeight - size.height()) / 2, size.width(), size.height());
    }
}

void CalendarDayCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void CalendarDayCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), (m_hovered ? DesignTokens::hoverFill : DesignTokens::appBackground).resolved());
    // Just the right and bottom edges are drawn; the neighbours to the left and above supply the
    // others, so lines between cells are not doubled.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), DesignTokens::border.resolved());
    painter.fillRect(QRect(0, height() - 1, width(), 1), DesignTokens::border.resolved());
    const QFont font = DesignTokens::captionMediumFont.font();
    painter.setFont(font);
    if (m_day.dayNumber) {
        const QRect square = dayNumberRect();
        if (m_isToday) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(DesignTokens::textPrimary.resolved());
            painter.drawEllipse(QRectF(square));
        }
        // The circle is the primary text colour, which is light in the dark appearance: today's
        // number takes the background's colour there instead of white, so it stays readable.
        constexpr ColorToken onToday = ColorToken::pair(DesignTokens::white.light, DesignTokens::appBackground.dark);
        const ColorToken color = m_isToday ? onToday
            : m_day.isCurrentMonth         ? DesignTokens::textPrimary
                                           : DesignTokens::textTertiary;
        painter.setPen(color.resolved());
        painter.drawText(square, Qt::AlignCenter, QString::number(*m_day.dayNumber));
    }
    if (m_overflow > 0) {
        painter.setPen(DesignTokens::textTertiary.resolved());
        // The same rectangle as the tooltip uses. The text is shortened to its width, which
        // matters for the narrow place in the header.
        const QRect line = overflowRect();
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(
                QString::number(m_overflow) + QStringLiteral(" more"), Qt::ElideRight, line.width()));
    }
}

void CalendarDayCell::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must still be inside the cell, so dragging out before letting go adds nothing.
    // Placeholders fall out here for lack of a date.
    if (event->button() != Qt::LeftButton || !m_day.date || !rect().contains(event->position().toPoint()))
        return QWidget::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // The number and the empty space below the events add a record; the "more" line does not.
    if (dayNumberRect().contains(at) || at.y() >= fillerTop())
        m_addRecord(*m_day.date);
}

bool CalendarDayCell::event(QEvent* event)
{
    // The "more" line has its own tip with the remaining titles; elsewhere the base class shows
    // the cell's general one. Passing the rectangle makes the tip close once the pointer leaves
    // the line.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (overflowRect().contains(help->pos())) {
            QToolTip::showText(help->globalPos(), overflowToolTip(), this, overflowRect());
            return true;
        }
    }
    return QWidget::event(event);
}

void CalendarDayCell::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void CalendarDayCell::leaveEvent(QEvent* event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

// Qt sends the cell no leave event when the pointer moves onto one of its children, so the add
// button stays visible while it is being reached and clicked. Placeholders change their fill but
// have no button to show.
void CalendarDayCell::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    if (m_addButton)
        m_addButton->setVisible(hovered);
    update();
}

} // namespace zavovoz
