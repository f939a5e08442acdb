#include "DesignSystem/Toasts/SheetToastView.h"

#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/ToastLayout.h"

#include <QHBoxLayout>

namespace zavovoz {

SheetToastView::SheetToastView(const ZavovozCloudToast& toast, QWidget* parent)
    : QWidget(parent)
    , m_toast(toast)
{
    setObjectName(QStringLiteral("cloud-toast"));
    setAccessibleName(toast.message);
    auto* row = ToastLayout::makePanel(this, 420);
    using Tone = ZavovozCloudToast::Tone;
    const ColorToken* color = nullptr;
    QString symbol;
    if (toast.tone == Tone::success) {
        color = &DesignTokens::plumDeep;
        symbol = QStringLiteral("checkmark.circle");
    } else if (toast.tone == Tone::info) {
        color = &DesignTokens::textSecondary;
        symbol = QStringLiteral("info.circle");
    }
    row->addWidget(ToastLayout::icon(symbol, color, this));
    m_message = ToastLayout::message(toast.message, this);
    row->addWidget(m_message, 1);
}

} // namespace zavovoz
