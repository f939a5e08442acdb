#include "Grid/GridPopover.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace zavovoz {

GridPopover::GridPopover(QWidget* content, QWidget* host)
    : QWidget(host)
    , m_content(content)
{
    setObjectName(QStringLiteral("grid-popover"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* layout = new QVBoxLayout(this);
    // The border stays clear of the content's own background.
    layout->setContentsMargins(1, cornerRadius / 2, 1, cornerRadius / 2);
    layout->addWidget(content);
    Appearance::repaintOnChange(this);
    hide();
}

void GridPopover::showRelativeTo(const QRect& anchor)
{
    adjustSize();
    const QWidget* host = parentWidget();
    const QSize area = host ? host->size() : size();
    const QSize own = size();
    int x = anchor.center().x() - own.width() / 2;
    int y = anchor.bottom() + 1 + anchorGap;
    if (y + own.height() > area.height() && anchor.top() - anchorGap - own.height() >= 0)
        y = anchor.top() - anchorGap - own.height();
    x = std::clamp(x, 0, std::max(area.width() - own.width(), 0));
    y = std::clamp(y, 0, std::max(area.height() - own.height(), 0));
    move(x, y);
    raise();
    show();
}

bool GridPopover::holds(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
    }
    return false;
}

bool GridPopover::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // The keyboard may be anywhere in the window (a button that went away, the grid): the
        // popover on top is what Escape dismisses. Keys of another window (a list a control
        // of the popover opened) are that window's.
        if (!watched->isWidgetType() || !isVisible() || static_cast<QWidget*>(watched)->window() != window())
            return false;
        close();
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    // The window object sees each press before the widget it goes to; only the widget counts.
    if (!watched->isWidgetType() || !isVisible())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (holds(widget))
        return false;
    const bool sameWindow = widget->window() == window();
    close();
    return sameWindow;
}

void GridPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A press inside that no control takes (the padding, the gaps between rows) ends here: passed
// on to the window behind, it would count as a press outside and close the popover.
void GridPopover::mousePressEvent(QMouseEvent* event) { event->accept(); }

void GridPopover::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void GridPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(DesignTokens::borderStrong.resolved(), 1));
    painter.setBrush(DesignTokens::appBackground.resolved());
    painter.drawRoundedRect(frame, cornerRadius, cornerRadius);
}

void GridPopover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWidget* focused = QApplication::focusWidget(); focused && !holds(focused))
        m_focusBefore = focused;
    if (!m_isFiltering) {
        m_isFiltering = true;
        qApp->installEventFilter(this);
    }
}

void GridPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_isFiltering) {
        m_isFiltering = false;
        qApp->removeEventFilter(this);
        // Left in the popover, or nowhere, the keyboard goes back to where it was.
        const QWidget* focused = QApplication::focusWidget();
        if (m_focusBefore && m_focusBefore->isVisible() && (!focused || holds(focused)))
            m_focusBefore->setFocus(Qt::PopupFocusReason);
        emit closed();
    }
}

} // namespace zavovoz
