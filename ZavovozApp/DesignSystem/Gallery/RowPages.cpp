// Gallery page of the rows: each kind at rest, hovered, selected and (choice rows) disabled,
// and icon tiles at several sizes.
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Gallery/GalleryPageBuilder.h"
#include "DesignSystem/Rows/SheetChoiceRow.h"
#include "DesignSystem/Rows/SheetIconTile.h"
#include "DesignSystem/Rows/SheetNavigationRow.h"
#include "DesignSystem/Rows/SheetPopoverOptionRow.h"
#include "DesignSystem/Rows/SheetSelectableListRow.h"
#include "DesignSystem/Rows/SheetSidebarButtonRow.h"
#include "DesignSystem/SheetLabel.h"

namespace zavovoz::gallery {

namespace {

template <typename Make> QList<QWidget*> states(GalleryPageBuilder& page, Make make)
{
    // At rest, hovered, selected.
    QList<QWidget*> widgets;
    for (int state = 0; state < 3; ++state) {
        SheetRow* row = make(state == 2);
        row->setFixedWidth(240);
        if (state == 1)
            page.afterShow([row] { GalleryPageBuilder::hover(row); });
        widgets.append(row);
    }
    return widgets;
}

GalleryPageContent buildRows()
{
    GalleryPageBuilder page;
    page.section(QStringLiteral("Rows: at rest, hovered, selected"));
    page.row(QStringLiteral("choice"), states(page, [](bool selected) {
        return new SheetChoiceRow({ .title = "Sales CRM",
            .subtitle = QString("Accounts, contacts and deals"),
            .systemImage = QString("building.2"),
            .isSelected = selected,
            .baseFill = DesignTokens::appBackground,
            .drawsBaseStroke = true,
            .iconForeground = DesignTokens::plum,
            .iconFill = DesignTokens::hoverFill });
    }));
    auto* disabled = new SheetChoiceRow({ .title = "Cloud project",
        .subtitle = QString("Sign in to use"),
        .systemImage = QString("wifi.slash"),
        .isEnabled = false,
        .drawsBaseStroke = true });
    disabled->setFixedWidth(240);
    auto* plain = new SheetChoiceRow({ .title = "Blank", .drawsBaseStroke = false });
    plain->setFixedWidth(240);
    page.row(QStringLiteral("choice: disabled, no tile"), { disabled, plain });
    page.row(QStringLiteral("selectable list"), states(page, [](bool selected) {
        auto* leading = new SheetIconTile("tablecells", {}, DesignTokens::tintBlue, DesignTokens::hoverFill, 24, 6);
        return new SheetSelectableListRow(
            QString("Accounts with a rather long table name"), QString("14 records"), selected, 40, 0, 0, leading);
    }));
    page.row(QStringLiteral("popover option"), states(page, [](bool selected) {
        return new SheetPopoverOptionRow("Sort ascending", QString("arrow.up"), DesignTokens::textSecondary, selected);
    }));
    page.row(QStringLiteral("sidebar button"), states(page, [](bool selected) {
        return new SheetSidebarButtonRow(selected, 30, 10, DesignTokens::textPrimary, QString("tablecells"),
            DesignTokens::textSecondary,
            new SheetLabel("Accounts", DesignTokens::sidebarFont, DesignTokens::textPrimary));
    }));
    page.row(QStringLiteral("navigation"), states(page, [](bool) {
        return new SheetNavigationRow(
            "Local AI", "Models on this computer", QString("sparkles"), DesignTokens::plum, DesignTokens::hoverFill);
    }));
    QList<QWidget*> tiles;
    for (const qreal size : { 20.0, 24.0, 34.0, 40.0 })
        tiles.append(new SheetIconTile("calendar", {}, DesignTokens::tintRose, DesignTokens::hoverFill, size, 6));
    tiles.append(
        new SheetIconTile("no.such.symbol", "doc", DesignTokens::textSecondary, DesignTokens::pressedFill, 34, 6));
    page.row(QStringLiteral("icon tiles 20, 24, 34, 40, fallback"), tiles);
    return page.take();
}

const GalleryRegistration rows(QStringLiteral("rows"), 60, &buildRows);

} // namespace

} // namespace zavovoz::gallery
