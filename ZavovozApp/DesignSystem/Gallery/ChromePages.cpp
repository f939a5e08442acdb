// Gallery page of the window chrome: a sidebar next to content under a custom title area.
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Gallery/GalleryPageBuilder.h"
#include "DesignSystem/SheetButton.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/SheetSidebarBackground.h"
#include "DesignSystem/WindowChromeDoubleClickArea.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zavovoz::gallery {

namespace {

GalleryPageContent buildChrome()
{
    GalleryPageBuilder page;
    page.section(QStringLiteral("Sidebar and title area"));
    auto* frame = new QWidget;
    frame->setFixedSize(560, 220);
    auto* columns = new QHBoxLayout(frame);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    auto* sidebar = new SheetSidebarBackground;
    sidebar->setFixedWidth(180);
    auto* sidebarColumn = new QVBoxLayout(sidebar);
    sidebarColumn->setContentsMargins(12, 44, 12, 12);
    sidebarColumn->addWidget(
        new SheetLabel(QStringLiteral("Tables"), DesignTokens::sidebarHeaderFont, DesignTokens::textTertiary));
    sidebarColumn->addWidget(
        new SheetLabel(QStringLiteral("Customers"), DesignTokens::sidebarFont, DesignTokens::textPrimary));
    sidebarColumn->addStretch(1);
    columns->addWidget(sidebar);

    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    auto* title = new WindowChromeDoubleClickArea;
    title->setFixedHeight(36);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(12, 0, 8, 0);
    titleRow->addWidget(
        new SheetLabel(QStringLiteral("Customers"), DesignTokens::bodyMediumFont, DesignTokens::textPrimary));
    titleRow->addStretch(1);
    auto* more = new SheetButton(SheetButtonVariant::icon);
    more->setSymbol(QStringLiteral("ellipsis"));
    titleRow->addWidget(more);
    contentColumn->addWidget(title);
    contentColumn->addStretch(1);
    columns->addWidget(content, 1);
    page.row(QStringLiteral("window"), { frame });
    return page.take();
}

const GalleryRegistration chrome(QStringLiteral("window-chrome"), 50, &buildChrome);

} // namespace

} // namespace zavovoz::gallery
