/*
 * A bare settings page that paints its own background and offers a title, one line of text and a
 * Close button, which hands over to the close action in the inputs it was given.
 */
#include "Shell/SettingsPlaceholderView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

SettingsPlaceholderView::SettingsPlaceholderView(SettingsPageInputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("settings-page"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 28);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->addWidget(
        new SheetLabel(QStringLiteral("Settings"), DesignTokens::pageTitleFont, DesignTokens::textPrimary, this), 1);
    auto* close = new SheetButton(SheetButtonVariant::outline, QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("settings-close-button"));
    // closeAction may be empty, and calling an empty std::function throws, so without one the
    // click does nothing.
    connect(close, &SheetButton::clicked, this, [this] {
        if (m_inputs.closeAction)
            m_inputs.closeAction();
    });
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(new SheetLabel(
        QStringLiteral("Nothing to set here yet."), DesignTokens::settingsFont, DesignTokens::textSecondary, this));
    layout->addStretch(1);
    // Pairs with paintEvent, which resolves the background colour at each paint, so a repaint is
    // enough to show a changed appearance.
    Appearance::repaintOnChange(this);
}

void SettingsPlaceholderView::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
