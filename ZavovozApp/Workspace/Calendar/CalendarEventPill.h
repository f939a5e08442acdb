#pragma once
// One event of a calendar day: its title on one line in a small rounded pill that opens the
// record when clicked. Owned by its day cell; main thread.

#include "Store/Views/CalendarViewState.h"

#include <QAbstractButton>
#include <functional>

namespace zavovoz {

class CalendarEventPill : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 22;

    CalendarEventPill(const CalendarEvent& event, std::function<void(const QUuid&)> openEvent, QWidget* parent);

    const CalendarEvent& event() const { return m_event; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    CalendarEvent m_event;
    bool m_hovered = false;
};

} // namespace zavovoz
