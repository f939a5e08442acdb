#include "Workspace/Calendar/CalendarSetupView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/NextTurn.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "Store/Core/SpreadsheetStore.h"
#include "Store/Views/StoreCalendar.h"
#include "Support/UuidText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

SheetChoiceRowContent calendarSetupRowContent(const QString& title, const QString& subtitle, bool selected)
{
    SheetChoiceRowContent content;
    content.title = title;
    content.subtitle = subtitle;
    content.systemImage = QStringLiteral("calendar");
    content.fallbackSystemImage = QStringLiteral("calendar");
    content.isSelected = selected;
    content.baseFill = DesignTokens::appBackground;
    content.drawsBaseStroke = true;
    content.iconForeground = DesignTokens::blue;
    content.iconFill = DesignTokens::secondaryBackground;
    content.titleFont = DesignTokens::bodyMediumFont;
    content.subtitleFont = DesignTokens::captionMediumFont;
    return content;
}

SheetLabel* calendarSetupWrappingText(const QString& text, QWidget* parent)
{
    auto* label = new SheetLabel(text, DesignTokens::bodyFont, DesignTokens::textSecondary, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

CalendarSetupView::CalendarSetupView(SpreadsheetStore& store, Mode mode, std::function<void()> onComplete,
    std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_mode(mode)
    , m_onComplete(std::move(onComplete))
    , m_panel(new QWidget(this))
{
    setObjectName(QStringLiteral("calendar-setup"));
    Appearance::repaintOnChange(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (mode == Mode::newView) {
        m_panel->setFixedWidth(newViewWidth);
        outer->addWidget(m_panel, 0, Qt::AlignTop | Qt::AlignLeft);
    } else {
        // As wide as there is room for up to the maximum, centred both ways.
        m_panel->setMaximumWidth(activeViewMaximumWidth);
        m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* centred = new QHBoxLayout;
        centred->addStretch(1);
        centred->addWidget(m_panel, 100);
        centred->addStretch(1);
        outer->addStretch(1);
        outer->addLayout(centred);
        outer->addStretch(1);
    }

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new SheetIconTile(QStringLiteral("calendar"), QString(), DesignTokens::tintRose,
                          DesignTokens::secondaryBackground, 34, 6, m_panel),
        0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(
        new SheetLabel(QStringLiteral("Set up Calendar"), DesignTokens::bodyMediumFont, DesignTokens::textPrimary));
    titles->addWidget(
        calendarSetupWrappingText(QStringLiteral("Choose a Date field before creating the calendar."), m_panel));
    header->addLayout(titles, 1);
    column->addLayout(header);

    m_list = new QWidget(m_panel);
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(8);
    column->addWidget(m_list);

    if (onCancel) {
        auto* footer = new QHBoxLayout;
        footer->addStretch(1);
        m_cancel = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Cancel"), m_panel);
        m_cancel->setObjectName(QStringLiteral("calendar-setup-cancel"));
        m_cancel->setRole(SheetButtonRole::cancel);
        NextTurn::onClicked(m_cancel, this, std::move(onCancel));
        footer->addWidget(m_cancel);
        column->addLayout(footer);
    }
    // A Date field added or renamed elsewhere is listed at once.
    connect(&m_store, &SpreadsheetStore::workbookChanged, this, &CalendarSetupView::rebuildRows);
    rebuildRows();
}

void CalendarSetupView::rebuildRows()
{
    const QList<ViewFieldChoice> choices = m_store.calendar().calendarDateFieldChoices();
    QString signature;
    for (const ViewFieldChoice& choice : choices)
        signature += UuidText::format(choice.id) + choice.name + (choice.isSelected ? u'1' : u'0');
    if (!m_rows.isEmpty() && signature == m_rowsSignature)
        return;
    m_rowsSignature = signature;
    LayoutClearing::clear(*m_list->layout());
    m_rows.clear();
    auto* list = static_cast<QVBoxLayout*>(m_list->layout());
    // The offer to create a field stands in the panel's own rhythm; the Date field list is tighter.
    list->setSpacing(choices.isEmpty() ? 16 : 8);
    if (choices.isEmpty()) {
        list->addWidget(calendarSetupWrappingText(QStringLiteral("Create a Date field to use Calendar."), m_list));
        auto* row = new SheetChoiceRow(calendarSetupRowContent(QStringLiteral("Create a new Date field"),
                                           QStringLiteral("Adds Date and uses it for events."), false),
            nullptr, m_list);
        row->setObjectName(QStringLiteral("calendar-setup-create"));
        NextTurn::onClicked(row, this, [this] { choose(std::nullopt); });
        list->addWidget(row);
        m_rows.append(row);
        return;
    }
    list->addWidget(new SheetLabel(
        QStringLiteral("Date fields"), DesignTokens::captionMediumFont, DesignTokens::textSecondary, m_list));
    for (const ViewFieldChoice& choice : choices) {
        auto* row = new SheetChoiceRow(calendarSetupRowContent(choice.name,
                                           QStringLiteral("Use this field for Calendar dates."), choice.isSelected),
            nullptr, m_list);
        row->setObjectName(QStringLiteral("calendar-setup-field-") + UuidText::format(choice.id));
        const QUuid id = choice.id;
        NextTurn::onClicked(row, this, [this, id] { choose(id); });
        list->addWidget(row);
        m_rows.append(row);
    }
}

void CalendarSetupView::choose(const std::optional<QUuid>& fieldID)
{
    StoreCalendar& calendar = m_store.calendar();
    if (m_mode == Mode::activeView) {
        if (fieldID)
            calendar.setCalendarDateField(*fieldID);
        else
            calendar.addDateFieldToActiveCalendarView();
    } else {
        if (fieldID)
            calendar.createCalendarView(*fieldID);
        else
            calendar.addDateFieldAndCreateCalendarView();
    }
    // Also when the store refused: the sheet closes all the same.
    if (m_onComplete)
        m_onComplete();
}

void CalendarSetupView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
