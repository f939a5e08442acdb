#include "Workspace/Pickers/DateCellPickerView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Editing/CellEditing.h"
#include "Workspace/Pickers/SelectOptionPopoverFit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <utility>

namespace zavovoz {

namespace {

constexpr int pickerSidePadding = 28;
constexpr int pickerEdgePadding = 14;
constexpr int weekdayHeight = 20;
constexpr int gridRowSpacing = 6;
constexpr int arrowWidth = 20;
constexpr int arrowHeight = 36;
constexpr int arrowInset = 6;

QPainterPath roundedShape(const QRectF& rect)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, DesignTokens::cornerRadius, DesignTokens::cornerRadius);
    return shape;
}

// A button that fills its rounded rectangle with the hover fill while the pointer is on it.
class DatePickerHoverButton : public QAbstractButton {
public:
    explicit DatePickerHoverButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        Appearance::repaintOnChange(this);
    }
    bool isHovered() const { return m_isHovered; }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        setHovered(true);
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        setHovered(false);
    }
    bool hitButton(const QPoint& pos) const override { return roundedShape(QRectF(rect())).contains(pos); }
    virtual void hoverDidChange() { }
    void paintHover(QPainter& painter) const
    {
        if (m_isHovered)
            painter.fillPath(roundedShape(QRectF(rect())), DesignTokens::hoverFill.resolved());
    }

private:
    void setHovered(bool hovered)
    {
        if (m_isHovered == hovered)
            return;
        m_isHovered = hovered;
        hoverDidChange();
        update();
    }
    bool m_isHovered = false;
};

class DatePickerTodayButton : public DatePickerHoverButton {
public:
    explicit DatePickerTodayButton(QWidget* parent)
        : DatePickerHoverButton(parent)
    {
        setText(QStringLiteral("Today"));
        setObjectName(QStringLiteral("date-picker-today"));
        setAccessibleName(QStringLiteral("Today"));
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(DesignTokens::datePickerTodayFont.font());
        return { metrics.horizontalAdvance(text()) + 12, metrics.height() + 6 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintHover(painter);
        painter.setFont(DesignTokens::datePickerTodayFont.font());
        painter.setPen(DesignTokens::textSecondary.resolved());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

class DatePickerMonthButton : public DatePickerHoverButton {
public:
    DatePickerMonthButton(const QString& systemImage, QWidget* parent)
        : DatePickerHoverButton(parent)
        , m_systemImage(systemImage)
    {
        setFixedSize(arrowWidth, arrowHeight);
        const QString label = systemImage == QStringLiteral("chevron.left") ? QStringLiteral("Previous month")
                                                                            : QStringLiteral("Next month");
        setAccessibleName(label);
        setToolTip(label);
        setObjectName(QStringLiteral("date-picker-") + systemImage);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintHover(painter);
        constexpr qreal glyph = 13;
        const QRectF box(QRectF(rect()).center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph));
        SymbolTable::paint(painter, box, m_systemImage, DesignTokens::textTertiary.resolved(), glyph);
    }

private:
    QString m_systemImage;
};

class DatePickerDayButton : public DatePickerHoverButton {
public:
    DatePickerDayButton(DateCellPickerView& picker, const CalendarDay& day, bool isSelected, QWidget* parent)
        : DatePickerHoverButton(parent)
        , m_picker(picker)
        , m_day(day)
        , m_isSelected(isSelected)
    {
        setFixedSize(DateCellPickerView::daySize, DateCellPickerView::daySize);
        setObjectName(day.id);
        setText(QString::number(day.day.value_or(0)));
        setAccessibleName(QLocale::system().toString(*day.date, QLocale::LongFormat));
    }

protected:
    void hoverDidChange() override { m_picker.setHoveredDayID(isHovered() ? std::optional(m_day.id) : std::nullopt); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = roundedShape(QRectF(rect()).adjusted(0.7, 0.7, -0.7, -0.7));
        if (m_isSelected)
            painter.fillPath(shape, DesignTokens::textPrimary.resolved());
        else if (isHovered())
            painter.fillPath(shape, DesignTokens::hoverFill.resolved());
        if (m_isSelected) {
            painter.setPen(QPen(DesignTokens::textSecondary.resolved(), 1.4));
            painter.drawPath(shape);
        } else if (isHovered()) {
            painter.setPen(QPen(DesignTokens::controlBorder.resolved(), 1));
            painter.drawPath(shape);
        }
        painter.setFont(DesignTokens::datePickerDayFont.font());
        // White on the dark appearance's light fill would not read: the selected day takes the
        // surface colour, which is near white in the light appearance.
        painter.setPen(m_isSelected ? DesignTokens::appBackground.resolved() : DesignTokens::textPrimary.resolved());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    DateCellPickerView& m_picker;
    CalendarDay m_day;
    bool m_isSelected;
};

} // namespace

DateCellPickerView::DateCellPickerView(
    SpreadsheetStore& store, const TableCell& cell, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_cell(cell)
    , m_onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("date-cell-picker"));
    setFixedWidth(pickerWidth);
    Appearance::repaintOnChange(this);
    m_selectedDate
        = DateCellPickerMonth::parseCellDate(m_store.editing().rawValue(cell)).value_or(QDate::currentDate());
    m_visibleMonth = DateCellPickerMonth::monthStart(m_selectedDate);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(pickerSidePadding, pickerEdgePadding, pickerSidePadding, 0);
    m_title = new SheetLabel(monthTitle(), DesignTokens::datePickerTitleFont, DesignTokens::textPrimary);
    m_title->setObjectName(QStringLiteral("date-picker-title"));
    header->addWidget(m_title);
    header->addStretch(1);
    m_today = new DatePickerTodayButton(this);
    connect(m_today, &QAbstractButton::clicked, this, &DateCellPickerView::selectToday);
    header->addWidget(m_today);
    layout->addLayout(header);

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(pickerSidePadding, 0, pickerSidePadding, pickerEdgePadding);
    m_grid->setHorizontalSpacing(daySpacing);
    m_grid->setVerticalSpacing(gridRowSpacing);
    auto* gridRow = new QHBoxLayout;
    gridRow->setContentsMargins(0, 0, 0, 0);
    gridRow->addStretch(1);
    gridRow->addLayout(m_grid);
    gridRow->addStretch(1);
    layout->addLayout(gridRow);

    const QStringList& names = DateCellPickerMonth::weekdays();
    for (int column = 0; column < names.size(); ++column) {
        auto* label
            = new SheetLabel(names.at(column), DesignTokens::datePickerWeekdayFont, DesignTokens::textSecondary);
        label->setFixedSize(daySize, weekdayHeight);
        label->setAlignment(Qt::AlignCenter);
        m_grid->addWidget(label, 0, column);
    }

    m_previous = new DatePickerMonthButton(QStringLiteral("chevron.left"), this);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { shiftMonth(-1); });
    m_next = new DatePickerMonthButton(QStringLiteral("chevron.right"), this);
    connect(m_next, &QAbstractButton::clicked, this, [this] { shiftMonth(1); });
    rebuildMonth();
}

void DateCellPickerView::select(const QDate& date)
{
    if (m_isClosed || !date.isValid())
        return;
    m_selectedDate = date;
    m_store.editing().setTableCellValue(DateCellPickerMonth::cellText(date), m_cell, UndoRecording::record);
    m_isClosed = true;
    if (m_onClose)
        m_onClose();
}

void DateCellPickerView::selectToday() { select(QDate::currentDate()); }

void DateCellPickerView::shiftMonth(int months)
{
    m_visibleMonth = DateCellPickerMonth::shiftMonth(m_visibleMonth, months);
    m_title->setText(monthTitle());
    rebuildMonth();
    // The grid has only the weeks the month fills; the popover takes the new month's height.
    fitHostingPopover(this);
}

QAbstractButton* DateCellPickerView::dayButton(int day) const { return m_dayButtons.value(day, nullptr); }

void DateCellPickerView::setHoveredDayID(const std::optional<QString>& id) { m_hoveredDayID = id; }

void DateCellPickerView::rebuildMonth()
{
    for (QAbstractButton* button : std::as_const(m_dayButtons)) {
        m_grid->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    m_dayButtons.clear();
    // Placeholders stay empty cells of the grid; a lost hover goes with its day.
    m_hoveredDayID.reset();
    const QList<CalendarDay> cells = DateCellPickerMonth::days(m_visibleMonth);
    for (qsizetype index = 0; index < cells.size(); ++index) {
        const CalendarDay& cell = cells.at(index);
        if (!cell.day || !cell.date)
            continue;
        const QDate date = *cell.date;
        auto* button = new DatePickerDayButton(*this, cell, date == m_selectedDate, this);
        connect(button, &QAbstractButton::clicked, this, [this, date] { select(date); });
        m_grid->addWidget(button, int(index / 7) + 1, int(index % 7));
        m_dayButtons.insert(*cell.day, button);
    }
    m_previous->raise();
    m_next->raise();
}

void DateCellPickerView::placeArrows()
{
    const int y = (height() - arrowHeight) / 2;
    m_previous->move(arrowInset, y);
    m_next->move(width() - arrowInset - arrowWidth, y);
}

void DateCellPickerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

void DateCellPickerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeArrows();
}

} // namespace zavovoz
