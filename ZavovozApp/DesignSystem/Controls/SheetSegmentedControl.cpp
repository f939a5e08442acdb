#include "DesignSystem/Controls/SheetSegmentedControl.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Surfaces/KitShapes.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace zavovoz {

namespace {

const FontToken segmentFont { 12, QFont::DemiBold };

class Segment : public QAbstractButton {
public:
    Segment(const QString& label, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setFont(segmentFont.font());
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setShowsSelection(bool selected)
    {
        setChecked(selected);
        update();
    }
    QSize sizeHint() const override { return { fontMetrics().horizontalAdvance(text()) + 24, height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked())
            painter.fillPath(KitShapes::capsule(rect()), DesignTokens::inverseFill.resolved());
        painter.setPen((isChecked() ? DesignTokens::white : DesignTokens::textSecondary).resolved());
        painter.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
    bool hitButton(const QPoint& pos) const override { return KitShapes::capsule(rect()).contains(pos); }
};

} // namespace

SheetSegmentedControl::SheetSegmentedControl(
    const QList<Option>& options, const QVariant& selection, qreal height, QWidget* parent)
    : QWidget(parent)
    , m_options(options)
    , m_selection(selection)
{
    setFixedHeight(qRound(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const auto& option : options) {
        auto* segment = new Segment(option.label, this);
        segment->setCheckable(true);
        layout->addWidget(segment, 1);
        m_segments.append(segment);
        // A click only writes; what shows selected follows the caller's value.
        connect(segment, &QAbstractButton::clicked, this, [this, segment, value = option.value] {
            static_cast<Segment*>(segment)->setShowsSelection(value == m_selection);
            emit selectionWritten(value);
        });
    }
    setSelection(selection);
    Appearance::repaintOnChange(this);
}

void SheetSegmentedControl::setSelection(const QVariant& selection)
{
    m_selection = selection;
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        static_cast<Segment*>(m_segments.at(i))->setShowsSelection(m_options.at(i).value == selection);
}

int SheetSegmentedControl::selectedIndex() const
{
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).value == m_selection)
            return int(i);
    }
    return -1;
}

void SheetSegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(KitShapes::capsule(rect()), DesignTokens::pressedFill.resolved());
    painter.setPen(QPen(DesignTokens::controlBorder.resolved(), 1));
    painter.drawPath(KitShapes::capsule(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
}

} // namespace zavovoz
