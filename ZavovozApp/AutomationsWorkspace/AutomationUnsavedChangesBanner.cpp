#include "AutomationsWorkspace/AutomationUnsavedChangesBanner.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/KitShapes.h"

#include <QBoxLayout>
#include <QPainter>

namespace zavovoz {

namespace {
constexpr int spacing = 12;
constexpr int horizontalPadding = 16;
} // namespace

AutomationUnsavedChangesBanner::AutomationUnsavedChangesBanner(
    std::function<void()> discardAction, std::function<void()> saveAction, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("automation-unsaved-changes-banner"));
    Appearance::repaintOnChange(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(horizontalPadding, 12, horizontalPadding, 12);
    outer->setSpacing(8);
    m_arrangement = new QBoxLayout(QBoxLayout::LeftToRight);
    m_arrangement->setSpacing(spacing);
    outer->addLayout(m_arrangement);

    m_message = new SheetLabel(QString(), DesignTokens::bodyFont, DesignTokens::textPrimary, this);
    m_message->setObjectName(QStringLiteral("automation-unsaved-changes-message"));
    m_arrangement->addWidget(m_message);

    m_buttons = new QWidget(this);
    auto* group = new QHBoxLayout(m_buttons);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(spacing);
    // The flexible space between message and buttons, at least the spacing wide.
    group->addSpacing(spacing);
    group->addStretch(1);
    m_discard = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Discard changes"), m_buttons);
    m_discard->setObjectName(QStringLiteral("automation-discard-changes"));
    m_save = new SheetButton(SheetButtonVariant::primary, QStringLiteral("Save changes"), m_buttons);
    m_save->setObjectName(QStringLiteral("automation-save-changes"));
    for (SheetButton* button : { m_discard, m_save }) {
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        group->addWidget(button);
    }
    m_arrangement->addWidget(m_buttons, 1);
    connect(m_discard, &QAbstractButton::clicked, this, std::move(discardAction));
    connect(m_save, &QAbstractButton::clicked, this, std::move(saveAction));

    m_refusal = new SheetInlineHint(QString(), SheetInlineHint::Tone::warning, this);
    m_refusal->setObjectName(QStringLiteral("automation-save-refusal"));
    m_refusal->hide();
    outer->addWidget(m_refusal);
    setInputs(AutomationValidation::ready(), std::nullopt);
}

QString AutomationUnsavedChangesBanner::message(const AutomationValidation& validation)
{
    return validation.isRunnable ? QStringLiteral("Save changes to update this automation.")
                                 : QStringLiteral("Select an action to save this automation.");
}

QString AutomationUnsavedChangesBanner::refusalText(const QString& reason)
{
    return QStringLiteral("Not saved: ") + reason;
}

void AutomationUnsavedChangesBanner::setInputs(
    const AutomationValidation& validation, const std::optional<QString>& refusal)
{
    m_message->setText(message(validation));
    m_save->setEnabled(validation.isRunnable);
    m_save->setToolTip(validation.isRunnable ? QStringLiteral("Save changes") : message(validation));
    m_refusal->textLabel()->setText(refusal ? refusalText(*refusal) : QString());
    m_refusal->setVisible(refusal.has_value());
    arrange(width() >= wideWidth());
}

int AutomationUnsavedChangesBanner::wideWidth() const
{
    return 2 * horizontalPadding + m_message->fontMetrics().horizontalAdvance(m_message->text()) + spacing
        + m_buttons->sizeHint().width();
}

void AutomationUnsavedChangesBanner::arrange(bool wide)
{
    m_wide = wide;
    m_arrangement->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_message->setWordWrap(!wide);
}

void AutomationUnsavedChangesBanner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = width() >= wideWidth();
    if (wide != m_wide)
        arrange(wide);
}

void AutomationUnsavedChangesBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    KitShapes::fillAndStroke(painter, QRectF(rect()), DesignTokens::cornerRadius,
        DesignTokens::secondaryBackground.resolved(), DesignTokens::controlBorder.resolved());
}

} // namespace zavovoz
