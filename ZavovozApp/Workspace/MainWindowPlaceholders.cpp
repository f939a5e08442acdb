#include "Workspace/MainWindowPlaceholders.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

MainWindowPlaceholder::MainWindowPlaceholder(const QString& objectName, const QString& title, const QString& message,
    const QList<Action>& actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    Appearance::repaintOnChange(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch();
    auto* heading = new SheetLabel(title, DesignTokens::pageTitleFont, DesignTokens::textPrimary, this);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* body = new SheetLabel(message, DesignTokens::bodyFont, DesignTokens::textSecondary, this);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    column->addWidget(body);
    if (!actions.isEmpty()) {
        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addStretch();
        for (const Action& action : actions) {
            auto* button = new SheetButton(
                action.title == actions.first().title ? SheetButtonVariant::primary : SheetButtonVariant::outline,
                action.title, this);
            button->setObjectName(action.title);
            connect(button, &QAbstractButton::clicked, this, [run = action.run] {
                if (run)
                    run();
            });
            row->addWidget(button);
        }
        row->addStretch();
        column->addLayout(row);
    }
    column->addStretch();
}

QAbstractButton* MainWindowPlaceholder::button(const QString& title) const
{
    return findChild<QAbstractButton*>(title);
}

void MainWindowPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

MainWindowPlaceholderStrip::MainWindowPlaceholderStrip(
    const QString& objectName, const QString& text, int height, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setObjectName(objectName);
    setFixedHeight(height);
    Appearance::repaintOnChange(this);
}

void MainWindowPlaceholderStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(DesignTokens::captionFont.font());
    painter.setPen(DesignTokens::textTertiary.resolved());
    painter.drawText(rect().adjusted(16, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace zavovoz
