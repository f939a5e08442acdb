#include "Workspace/Calendar/CalendarToolbar.h"

#include "DesignSystem/AnchoredMenu.h"
#include "DesignSystem/Appearance.h"
#include "DesignSystem/Chips/SheetBadge.h"
#include "DesignSystem/ColumnTypeIcon.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SymbolTable.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreCalendar.h"
#include "Store/Views/StoreViews.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace zavovoz {

namespace {

QIcon calendarMenuCheckIcon()
{
    QPixmap pixmap(QSize(32, 32));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    SymbolTable::paint(
        painter, QRectF(0, 0, 16, 16), QStringLiteral("checkmark"), DesignTokens::textSecondary.resolved(), 14);
    painter.end();
    return QIcon(pixmap);
}

SheetButton* calendarToolbarButton(
    SheetButtonVariant variant, const QString& text, const QString& symbol, const QString& name, QWidget* parent)
{
    auto* button = new SheetButton(variant, text, parent);
    button->setSymbol(symbol);
    button->setObjectName(name);
    if (text.isEmpty())
        button->setAccessibleName(name);
    return button;
}

} // namespace

CalendarToolbar::CalendarToolbar(SpreadsheetStore& store, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_menus(new AnchoredMenu(this))
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("calendar-toolbar"));
    setFixedHeight(barHeight);
    Appearance::repaintOnChange(this);
    m_row->setContentsMargins(16, 0, 16, 0);
    m_row->setSpacing(8);

    auto* previous = calendarToolbarButton(SheetButtonVariant::icon, QString(), QStringLiteral("chevron.left"),
        QStringLiteral("calendar-previous-month"), this);
    previous->setAccessibleName(QStringLiteral("Previous month"));
    previous->setToolTip(QStringLiteral("Previous month"));
    auto* next = calendarToolbarButton(SheetButtonVariant::icon, QString(), QStringLiteral("chevron.right"),
        QStringLiteral("calendar-next-month"), this);
    next->setAccessibleName(QStringLiteral("Next month"));
    next->setToolTip(QStringLiteral("Next month"));
    m_title = new SheetLabel(QString(), DesignTokens::bodyMediumFont, DesignTokens::textPrimary, this);
    m_title->setObjectName(QStringLiteral("calendar-month-title"));
    m_title->setMinimumWidth(128);
    auto* today = new SheetButton(SheetButtonVariant::toolbar, QStringLiteral("Today"), this);
    today->setObjectName(QStringLiteral("calendar-today"));
    m_dateField = calendarToolbarButton(SheetButtonVariant::toolbar, QStringLiteral("Date"), QStringLiteral("calendar"),
        QStringLiteral("calendar-date-field"), this);
    m_eventFields = calendarToolbarButton(SheetButtonVariant::toolbar, QStringLiteral("Event fields"),
        QStringLiteral("sidebar.leading"), QStringLiteral("calendar-event-fields"), this);
    m_addRecord = calendarToolbarButton(SheetButtonVariant::toolbar, QStringLiteral("Add record"),
        QStringLiteral("plus"), QStringLiteral("calendar-add-record"), this);

    connect(previous, &QAbstractButton::clicked, this, std::move(actions.previousMonth));
    connect(next, &QAbstractButton::clicked, this, std::move(actions.nextMonth));
    connect(today, &QAbstractButton::clicked, this, std::move(actions.today));
    connect(m_addRecord, &QAbstractButton::clicked, this, std::move(actions.addRecord));
    connect(m_dateField, &QAbstractButton::clicked, this, [this] { m_menus->popUp(makeDateFieldMenu(), m_dateField); });
    connect(m_eventFields, &QAbstractButton::clicked, this,
        [this] { m_menus->popUp(makeEventFieldsMenu(), m_eventFields); });

    for (QWidget* item : { static_cast<QWidget*>(previous), static_cast<QWidget*>(next), static_cast<QWidget*>(m_title),
             static_cast<QWidget*>(today), static_cast<QWidget*>(m_dateField), static_cast<QWidget*>(m_eventFields) })
        m_row->addWidget(item);
    // The badge goes here (index 6) while there are records without a date.
    m_row->addStretch(1);
    m_row->addSpacing(8);
    m_row->addWidget(m_addRecord);
}

void CalendarToolbar::setContent(const CalendarViewState& state, const QString& monthTitle)
{
    m_title->setText(monthTitle);
    m_dateField->setText(state.startDateFieldName);
    m_dateField->setToolTip(QStringLiteral("Date field: ") + state.startDateFieldName);
    m_dateField->updateGeometry();
    delete m_badge;
    m_badge = nullptr;
    if (state.unscheduledCount >= 1) {
        m_badge = new SheetBadge(QString::number(state.unscheduledCount) + QStringLiteral(" unscheduled"),
            SheetBadge::Tone::neutral, DesignTokens::appBackground, this);
        m_badge->setObjectName(QStringLiteral("calendar-unscheduled"));
        m_badge->setToolTip(
            QStringLiteral("Records without a valid ") + state.startDateFieldName + QStringLiteral(" date"));
        m_row->insertWidget(6, m_badge);
    }
}

QMenu* CalendarToolbar::makeDateFieldMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("calendar-date-field-menu"));
    for (const ViewFieldChoice& choice : m_store.calendar().calendarDateFieldChoices()) {
        QAction* item = menu->addAction(
            choice.isSelected ? calendarMenuCheckIcon() : columnTypeIcon(choice.type), menuTitleAsWritten(choice.name));
        const QUuid id = choice.id;
        NextTurn::onTriggered(item, this, [this, id] { m_store.calendar().setCalendarDateField(id); });
    }
    return menu;
}

QMenu* CalendarToolbar::makeEventFieldsMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("calendar-event-fields-menu"));
    for (const ViewFieldChoice& choice : m_store.calendar().calendarFieldChoices()) {
        QAction* item = menu->addAction(
            choice.isSelected ? calendarMenuCheckIcon() : columnTypeIcon(choice.type), menuTitleAsWritten(choice.name));
        const QUuid id = choice.id;
        NextTurn::onTriggered(item, this, [this, id] { toggleEventField(id); });
    }
    return menu;
}

void CalendarToolbar::toggleEventField(const QUuid& fieldID)
{
    StoreViews& views = m_store.views();
    views.editActiveView(
        [&](SheetView& view) { view.toggleCalendarField(fieldID); }, QStringLiteral("Updated Calendar fields"));
}

QMenu* CalendarToolbar::openMenu() const { return m_menus->open(); }

void CalendarToolbar::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
