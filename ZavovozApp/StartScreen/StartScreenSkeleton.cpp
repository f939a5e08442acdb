#include "StartScreen/StartScreenSkeleton.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetSectionHeader.h"
#include "StartScreen/StartScreenTheme.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

namespace zavovoz {

using namespace StartScreenTheme;

namespace {

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// The muted panel of three blank project rows.
class SkeletonPanel final : public QWidget {
public:
    explicit SkeletonPanel(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(12 + 3 * 44 + 2 * 8 + 12);
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        fillRounded(painter, QRectF(rect()), 8, mutedSurface.resolved());
        const QColor rowFill = background.resolved();
        const QColor placeholder = placeholderFill.resolved();
        for (int index = 0; index < 3; ++index) {
            const QRectF row(12, 12 + index * (44 + 8), width() - 24, 44);
            fillRounded(painter, row, 6, rowFill);
            fillRounded(painter, QRectF(row.left() + 8, row.top() + 8, 28, 28), 4, placeholder);
            fillRounded(painter, QRectF(row.left() + 48, row.top() + 8, 150, 11), 4, placeholder);
            fillRounded(painter, QRectF(row.left() + 48, row.top() + 27, 92, 9), 4, placeholder);
        }
    }
};

} // namespace

StartScreenSkeleton::StartScreenSkeleton(bool reduceMotion, QWidget* parent)
    : QWidget(parent)
    , m_reduceMotion(reduceMotion)
    , m_opacity(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("start-screen-loading-skeleton"));
    setAccessibleName(QStringLiteral("Loading projects"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SheetSectionHeader(QStringLiteral("Recent projects"), std::nullopt, this));
    column->addWidget(new SkeletonPanel(this));
    m_opacity->setOpacity(reduceMotion ? 0.55 : 0.4);
    setGraphicsEffect(m_opacity);
}

bool StartScreenSkeleton::systemReduceMotion() { return qEnvironmentVariableIntValue("ZAVOVOZ_REDUCE_MOTION") == 1; }

bool StartScreenSkeleton::isPulsing() const { return m_pulse && m_pulse->state() == QAbstractAnimation::Running; }

qreal StartScreenSkeleton::currentOpacity() const { return m_opacity->opacity(); }

void StartScreenSkeleton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_reduceMotion || m_pulse)
        return;
    // An ease-in-out of 1.1 s up and the same back down, for as long as the skeleton lives: each
    // half eases on its own, so the opacity slows into both turns.
    auto* pulse = new QSequentialAnimationGroup(this);
    for (const auto& [from, to] : { std::pair { 0.4, 0.85 }, std::pair { 0.85, 0.4 } }) {
        auto* half = new QPropertyAnimation(m_opacity, "opacity", pulse);
        half->setDuration(1100);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setEasingCurve(QEasingCurve::InOutSine);
        pulse->addAnimation(half);
    }
    pulse->setLoopCount(-1);
    m_pulse = pulse;
    m_pulse->start();
}

} // namespace zavovoz
