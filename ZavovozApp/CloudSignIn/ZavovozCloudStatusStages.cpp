#include "CloudSignIn/ZavovozCloudStatusStages.h"

#include "DesignSystem/FontToken.h"
#include "DesignSystem/LayoutClearing.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SymbolTable.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace zavovoz {

namespace {

ColorToken toneFill(const ZavovozCloudStatusIcon& icon)
{
    if (!icon.symbol)
        return cloudStageColors::brandFill;
    switch (icon.tone) {
    case ZavovozCloudStatusTone::brand:
        return cloudStageColors::brandFill;
    case ZavovozCloudStatusTone::success:
        return cloudStageColors::success;
    case ZavovozCloudStatusTone::warning:
        return cloudStageColors::warning;
    }
    return cloudStageColors::brandFill;
}

ColorToken toneSymbol(ZavovozCloudStatusTone tone)
{
    switch (tone) {
    case ZavovozCloudStatusTone::brand:
        return cloudStageColors::brandSymbol;
    case ZavovozCloudStatusTone::success:
        return cloudStageColors::success;
    case ZavovozCloudStatusTone::warning:
        return cloudStageColors::warning;
    }
    return cloudStageColors::brandSymbol;
}

class StageLabel : public QLabel {
public:
    StageLabel(const QString& text, ColorToken color, QWidget* parent)
        : QLabel(text, parent)
        , m_color(color)
    {
        Appearance::repaintOnChange(this);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, m_color.resolved());
        setPalette(colours);
        QLabel::paintEvent(event);
    }

private:
    ColorToken m_color;
};

} // namespace

QLabel* cloudStageLabel(const QString& text, qreal size, QFont::Weight weight, ColorToken color,
    StageTextAlignment alignment, QWidget* parent)
{
    auto* label = new StageLabel(text, color, parent);
    label->setFont(FontToken { size, weight }.font());
    label->setWordWrap(true);
    if (alignment == StageTextAlignment::centred)
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

ZavovozCloudStatusDisc::ZavovozCloudStatusDisc(ZavovozCloudStatusIcon icon, QWidget* parent)
    : QWidget(parent)
    , m_icon(std::move(icon))
{
    setFixedSize(64, 64);
    Appearance::repaintOnChange(this);
    if (!m_icon.symbol) {
        auto* spin = new QTimer(this);
        connect(spin, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        spin->start(80);
    }
}

void ZavovozCloudStatusDisc::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(rect()), 16, 16);
    painter.fillPath(square, toneFill(m_icon).withOpacity(0.16).resolved());
    if (m_icon.symbol) {
        SymbolTable::paint(painter, QRectF(rect()), *m_icon.symbol, toneSymbol(m_icon.tone).resolved(), 26);
        return;
    }
    // The spinner: twelve spokes fading behind the leading one.
    painter.translate(rect().center() + QPointF(0.5, 0.5));
    const QColor tint = cloudStageColors::brandSymbol.resolved();
    for (int spoke = 0; spoke < 12; ++spoke) {
        QColor colour = tint;
        colour.setAlphaF(1.0 - spoke / 13.0);
        painter.save();
        painter.rotate(m_angle - spoke * 30);
        painter.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -6), QPointF(0, -11));
        painter.restore();
    }
}

ZavovozCloudStatusStage::ZavovozCloudStatusStage(ZavovozCloudStatusIcon icon, const QString& headline,
    const QString& message, const std::optional<QString>& substatus, const std::optional<QString>& detail,
    QWidget* actions, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new ZavovozCloudStatusDisc(std::move(icon), this), 0, Qt::AlignHCenter);
    QLabel* head = cloudStageLabel(
        headline, 22, QFont::DemiBold, cloudStageColors::primaryText, StageTextAlignment::centred, this);
    head->setObjectName(QStringLiteral("headline"));
    layout->addWidget(head);
    QLabel* body = cloudStageLabel(
        message, 13, QFont::Normal, cloudStageColors::secondaryText, StageTextAlignment::centred, this);
    body->setObjectName(QStringLiteral("message"));
    layout->addWidget(body);
    if (substatus) {
        QLabel* line = cloudStageLabel(
            *substatus, 12, QFont::Normal, cloudStageColors::tertiaryText, StageTextAlignment::centred, this);
        line->setObjectName(QStringLiteral("substatus"));
        layout->addWidget(line);
    }
    if (detail && !detail->isEmpty()) {
        m_detail = cloudStageLabel(
            *detail, 12, QFont::Normal, cloudStageColors::tertiaryText, StageTextAlignment::centred, this);
        m_detail->setObjectName(QStringLiteral("detail"));
        layout->addWidget(m_detail);
    }
    if (actions) {
        layout->addSpacing(4);
        actions->setParent(this);
        layout->addWidget(actions, 0, Qt::AlignHCenter);
    }
}

ZavovozCloudConnectingStage::ZavovozCloudConnectingStage(const QString& headline, const QString& message,
    const std::optional<QString>& substatus, std::function<void()> onSignOut, QWidget* parent)
    : QWidget(parent)
    , m_headline(headline)
    , m_message(message)
    , m_substatus(substatus)
    , m_onSignOut(std::move(onSignOut))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    // Bound to this stage: a stage that goes before 10 seconds never shows the hint.
    QTimer::singleShot(slowConnectionMilliseconds, this, &ZavovozCloudConnectingStage::markTooLong);
}

void ZavovozCloudConnectingStage::markTooLong()
{
    if (m_tooLong)
        return;
    m_tooLong = true;
    rebuild();
}

void ZavovozCloudConnectingStage::rebuild()
{
    LayoutClearing::clear(*m_layout, LayoutClearing::Widgets::deleteNow);
    SheetButton* signOut = nullptr;
    if (m_tooLong) {
        signOut = new SheetButton(SheetButtonVariant::link, QStringLiteral("Having trouble? Sign out"));
        connect(signOut, &SheetButton::clicked, this, [this] {
            if (m_onSignOut)
                m_onSignOut();
        });
    }
    const QString message
        = m_tooLong ? QStringLiteral("Still working — a slow connection can take a moment longer.") : m_message;
    m_layout->addWidget(new ZavovozCloudStatusStage(
        ZavovozCloudStatusIcon::progress(), m_headline, message, m_substatus, std::nullopt, signOut, this));
}

ZavovozCloudStepTrack::ZavovozCloudStepTrack(ZavovozCloudConnectStage stage, QWidget* parent)
    : QWidget(parent)
    , m_stage(stage)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(220);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
    Appearance::repaintOnChange(this);
    setFixedHeight(24);
}

void ZavovozCloudStepTrack::setStage(ZavovozCloudConnectStage stage)
{
    if (stage == m_stage)
        return;
    m_stage = stage;
    m_animation->stop();
    m_animation->start();
}

QSize ZavovozCloudStepTrack::sizeHint() const { return { 16 * 3 + 32 * 2 + 6, 24 }; }

void ZavovozCloudStepTrack::paintEvent(QPaintEvent*)
{
    enum class Mark { done, current, upcoming, snag };
    Mark marks[3] = { Mark::done, Mark::current, Mark::upcoming };
    bool barFilled[2] = { true, false };
    if (m_stage == ZavovozCloudConnectStage::ready) {
        marks[1] = Mark::done;
        marks[2] = Mark::current;
        barFilled[1] = true;
    } else if (m_stage == ZavovozCloudConnectStage::snag) {
        marks[1] = Mark::snag;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.4 + 0.6 * m_progress);
    const qreal width = 16 * 3 + 32 * 2;
    qreal x = (this->width() - width) / 2.0;
    const qreal mid = height() / 2.0;
    const QColor brand = cloudStageColors::brandFill.resolved();
    const QColor grey = cloudStageColors::trackGrey.resolved();
    for (int step = 0; step < 3; ++step) {
        const QRectF dot(x, mid - 8, 16, 16);
        switch (marks[step]) {
        case Mark::done: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(brand);
            painter.drawEllipse(dot);
            SymbolTable::paint(painter, dot, u"checkmark", cloudStageColors::checkMark.resolved(), 9);
            break;
        }
        case Mark::current: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(brand);
            painter.drawEllipse(dot);
            QColor ring = brand;
            ring.setAlphaF(0.3);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ring, 3));
            painter.drawEllipse(dot.adjusted(-3, -3, 3, 3));
            break;
        }
        case Mark::upcoming:
        case Mark::snag: {
            QPen pen(marks[step] == Mark::snag ? cloudStageColors::warning.resolved() : grey, 1.5);
            if (marks[step] == Mark::snag)
                pen.setDashPattern({ 3 / 1.5, 2 / 1.5 });
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(x + 1 + 0.75, mid - 7 + 0.75, 12.5, 12.5));
            break;
        }
        }
        x += 16;
        if (step < 2) {
            painter.fillRect(QRectF(x, mid - 0.75, 32, 1.5), barFilled[step] ? brand : grey);
            x += 32;
        }
    }
}

} // namespace zavovoz
