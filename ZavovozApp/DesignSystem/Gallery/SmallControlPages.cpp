// Gallery pages of the small controls: section headers, labelled sections, the segmented
// control, the dashed add button, inline hints, chips, badges and swatches.
#include "DesignSystem/Chips/SheetBadge.h"
#include "DesignSystem/Chips/SheetChip.h"
#include "DesignSystem/Chips/SheetColorSwatch.h"
#include "DesignSystem/Chips/SheetSwatchChip.h"
#include "DesignSystem/Controls/SheetDashedAddButton.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/Controls/SheetLabeledSection.h"
#include "DesignSystem/Controls/SheetSectionHeader.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Gallery/GalleryPageBuilder.h"
#include "DesignSystem/SheetLabel.h"

namespace zavovoz::gallery {

namespace {

QWidget* fixedWidth(QWidget* widget, int width)
{
    widget->setFixedWidth(width);
    return widget;
}

GalleryPageContent buildSmallControls()
{
    GalleryPageBuilder page;
    page.section(QStringLiteral("Headers and sections"));
    page.row(QStringLiteral("section header"),
        { fixedWidth(new SheetSectionHeader("Tables", QString("3 tables")), 260),
            fixedWidth(new SheetSectionHeader("Automations", std::nullopt), 200) });
    page.row(QStringLiteral("labelled section"),
        { fixedWidth(
            new SheetLabeledSection("Appearance", 320, DesignTokens::captionMediumFont,
                new SheetLabel("Light, dark or as the system", DesignTokens::bodyFont, DesignTokens::textPrimary)),
            460) });
    page.section(QStringLiteral("Segmented control: a selection, none, one option"));
    const QList<SheetSegmentedControl::Option> options { { 1, "Grid" }, { 2, "Kanban" }, { 3, "Calendar" } };
    page.row(QStringLiteral("segmented"),
        { fixedWidth(new SheetSegmentedControl(options, 2, 30), 240),
            fixedWidth(new SheetSegmentedControl(options, 0, 30), 240),
            fixedWidth(new SheetSegmentedControl({ { 1, "Only" } }, 1, 28), 120) });
    page.section(QStringLiteral("Add button at rest and hovered; hints"));
    auto* hovered = new SheetDashedAddButton("Add automation", DesignTokens::bodyMediumFont);
    page.afterShow([hovered] { GalleryPageBuilder::hover(hovered); });
    page.row(QStringLiteral("dashed add"),
        { fixedWidth(new SheetDashedAddButton("Add automation", DesignTokens::bodyMediumFont), 220),
            fixedWidth(hovered, 220) });
    page.row(QStringLiteral("inline hint"),
        { new SheetInlineHint("Runs every hour", SheetInlineHint::Tone::info),
            new SheetInlineHint("The URL is not reachable", SheetInlineHint::Tone::warning),
            new SheetInlineHint("Connected", SheetInlineHint::Tone::success) });
    page.section(QStringLiteral("Chips, badges and swatches"));
    using Tone = SheetChip::Tone;
    auto* restChip = new SheetChip("Status", std::nullopt, std::nullopt, Tone::neutral);
    auto* hoveredChip = new SheetChip("Status", QString("slider.horizontal.3"), QString("chevron.down"), Tone::neutral);
    hoveredChip->setHovered(true);
    auto* activeChip = new SheetChip("Status", std::nullopt, QString("xmark"), Tone::neutral);
    activeChip->setActive(true);
    activeChip->setHovered(true);
    auto* linkedChip = new SheetChip("Acme Corporation", QString("link"), QString("xmark"), Tone::linkedRecord);
    linkedChip->setActive(true);
    page.row(QStringLiteral("chip: rest, hovered, active, linked"),
        { restChip, hoveredChip, activeChip, linkedChip,
            fixedWidth(new SheetChip(
                           QString("A very long record title that is cut"), std::nullopt, std::nullopt, Tone::neutral),
                140) });
    page.row(QStringLiteral("swatch chip"),
        { new SheetSwatchChip("Won", DesignTokens::green.withOpacity(0.14), std::nullopt),
            new SheetSwatchChip("Lead", DesignTokens::peach.withOpacity(0.34), QString("chevron.down")),
            new SheetSwatchChip("Lost", DesignTokens::coral.withOpacity(0.16), QString("xmark")) });
    page.row(QStringLiteral("badge"),
        { new SheetBadge("3 unscheduled", SheetBadge::Tone::neutral, DesignTokens::hoverFill),
            new SheetBadge("Saved", SheetBadge::Tone::success, DesignTokens::secondaryBackground),
            new SheetBadge("Offline", SheetBadge::Tone::warning, DesignTokens::secondaryBackground) });
    QList<QWidget*> swatches;
    for (const auto& color : { DesignTokens::textPrimary, DesignTokens::peach, DesignTokens::yellow, DesignTokens::blue,
             DesignTokens::green, DesignTokens::coral, DesignTokens::plum })
        swatches.append(new SheetColorSwatch(color, 16));
    page.row(QStringLiteral("colour swatch"), swatches);
    return page.take();
}

const GalleryRegistration smallControls(QStringLiteral("small-controls"), 61, &buildSmallControls);

} // namespace

} // namespace zavovoz::gallery
