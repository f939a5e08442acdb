/*
 * Builds the toast once in its constructor: the tone picks a colour and symbol, and ToastLayout
 * makes the panel, icon and label. A different message or tone needs a new toast.
 */
#include "DesignSystem/Toasts/SheetToastView.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/ToastLayout.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetToastView::SheetToastView(const QString& message, Tone tone, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cloud-toast"));
    setAccessibleName(message);
    auto* row = ToastLayout::makePanel(this, 420);
    // Progress leaves both unset: the null colour makes ToastLayout::icon return a spinner and
    // ignore the empty symbol.
    const ColorToken* color = nullptr;
    QString symbol;
    if (tone == Tone::success) {
        color = &DesignTokens::plumDeep;
        symbol = QStringLiteral("checkmark.circle");
    } else if (tone == Tone::info) {
        color = &DesignTokens::textSecondary;
        symbol = QStringLiteral("info.circle");
    }
    row->addWidget(ToastLayout::icon(symbol, color, this));
    m_message = ToastLayout::message(message, this);
    row->addWidget(m_message, 1);
}

} // namespace zavovoz
