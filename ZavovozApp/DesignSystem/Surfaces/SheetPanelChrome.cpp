#include "DesignSystem/Surfaces/SheetPanelChrome.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Surfaces/KitShapes.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

namespace {

// Draws only the outline, on top of the panel's children, and lets the pointer through.
class PanelOutline : public QWidget {
public:
    PanelOutline(const ColorToken& stroke, const qreal& radius, QWidget* parent)
        : QWidget(parent)
        , m_stroke(stroke)
        , m_radius(radius)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitShapes::fillAndStroke(painter, rect(), m_radius, Qt::transparent, m_stroke.resolved());
    }

private:
    const ColorToken& m_stroke;
    const qreal& m_radius;
};

} // namespace

SheetPanelChrome::SheetPanelChrome(ColorToken fill, qreal radius, ColorToken stroke, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_radius(radius)
    , m_stroke(stroke)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    m_outline = new PanelOutline(m_stroke, m_radius, this);
    m_outline->raise();
    Appearance::repaintOnChange(this);
    Appearance::repaintOnChange(m_outline);
}

void SheetPanelChrome::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitShapes::fillAndStroke(painter, rect(), m_radius, m_fill.resolved(), std::nullopt);
}

bool SheetPanelChrome::event(QEvent* event)
{
    if (m_outline && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        m_outline->setGeometry(rect());
        m_outline->raise();
    }
    return QWidget::event(event);
}

} // namespace zavovoz
