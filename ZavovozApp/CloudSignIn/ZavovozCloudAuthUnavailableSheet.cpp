#include "CloudSignIn/ZavovozCloudAuthUnavailableSheet.h"

#include "CloudSignIn/ZavovozCloudInlineMessage.h"
#include "CloudSignIn/ZavovozCloudStatusStages.h"
#include "DesignSystem/SheetButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

SheetButton* cloudSheetCloseButton(const std::function<void()>& dismissAction, QWidget* parent)
{
    auto* close = new SheetButton(SheetButtonVariant::icon, {}, parent);
    close->setSymbol(QStringLiteral("xmark"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    QObject::connect(close, &SheetButton::clicked, parent, [dismissAction] {
        if (dismissAction)
            dismissAction();
    });
    return close;
}

ZavovozCloudAuthUnavailableSheet::ZavovozCloudAuthUnavailableSheet(std::function<void()> dismissAction, QWidget* parent)
    : QWidget(parent)
{
    Appearance::repaintOnChange(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(cloudStageLabel(QStringLiteral("Zavovoz Cloud"), 22, QFont::DemiBold,
        cloudStageColors::primaryText, StageTextAlignment::leading, this));
    texts->addWidget(cloudStageLabel(QStringLiteral("Cloud sign-in is not configured in this app build."), 14,
        QFont::Normal, cloudStageColors::secondaryText, StageTextAlignment::leading, this));
    top->addLayout(texts, 1);
    // At least 12 of free space, plus the stack spacing a spacer keeps on its far side.
    top->addSpacing(12 + 12);
    top->addWidget(cloudSheetCloseButton(dismissAction, this), 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(new ZavovozCloudInlineMessage(QStringLiteral("Missing Clerk publishable key"),
        QStringLiteral("Add ZAVOVOZ_CLERK_PRODUCTION_PUBLISHABLE_KEY for release builds or "
                       "ZAVOVOZ_CLERK_DEVELOPMENT_PUBLISHABLE_KEY for debug builds."),
        this));
    layout->addStretch(1);
}

void ZavovozCloudAuthUnavailableSheet::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), cloudStageColors::sheetBackground.resolved());
}

} // namespace zavovoz
