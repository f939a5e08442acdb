#include "Workspace/ProjectOpeningView.h"

#include "DesignSystem/Appearance.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Toasts/SheetProgressSpinner.h"

#include <QPainter>
#include <QVBoxLayout>

namespace zavovoz {

ProjectOpeningView::ProjectOpeningView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("project-opening-view"));
    Appearance::repaintOnChange(this);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch();
    auto* spinner = new SheetProgressSpinner(this);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* label
        = new SheetLabel(QStringLiteral("Opening project"), DesignTokens::bodyFont, DesignTokens::textPrimary, this);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch();
}

void ProjectOpeningView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesignTokens::appBackground.resolved());
}

} // namespace zavovoz
