#include "DesignSystem/Chips/SheetBadge.h"
#include "DesignSystem/Chips/SheetChip.h"
#include "DesignSystem/Controls/SheetDashedAddButton.h"
#include "DesignSystem/Controls/SheetInlineHint.h"
#include "DesignSystem/Controls/SheetLabeledSection.h"
#include "DesignSystem/Controls/SheetSegmentedControl.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/SheetLabel.h"
#include "DesignSystem/Surfaces/SheetPanelChrome.h"

#include "KitFixture.h"

#include <QAbstractButton>
#include <QSignalSpy>

using namespace zavovoz;

using KitControls = KitFixture;

TEST_F(KitControls, TheSegmentedControlShowsTheCallersSelectionAndWritesClicks)
{
    const QList<SheetSegmentedControl::Option> options { { 1, "Grid" }, { 2, "Kanban" }, { 3, "Calendar" } };
    auto* control = new SheetSegmentedControl(options, 9, 30);
    layout->addWidget(control);
    show();
    QSignalSpy written(control, &SheetSegmentedControl::selectionWritten);
    EXPECT_EQ(control->height(), 30);
    EXPECT_EQ(control->selectedIndex(), -1) << "a selection equal to no option highlights nothing";
    for (auto* segment : control->segments())
        EXPECT_FALSE(segment->isChecked());
    const int width = control->segments().first()->width();
    for (auto* segment : control->segments())
        EXPECT_NEAR(segment->width(), width, 1) << "segments share the width alike";

    QTest::mouseClick(control->segments().at(1), Qt::LeftButton);
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0).at(0), QVariant(2));
    EXPECT_EQ(control->selectedIndex(), -1) << "the caller owns the selection";
    EXPECT_FALSE(control->segments().at(1)->isChecked());

    control->setSelection(2);
    EXPECT_TRUE(control->segments().at(1)->isChecked());
    QTest::mouseClick(control->segments().at(1), Qt::LeftButton);
    EXPECT_EQ(written.count(), 2) << "clicking the selected segment writes it again";
    EXPECT_TRUE(control->segments().at(1)->isChecked());

    auto* single = new SheetSegmentedControl({ { 1, "Only" } }, 1, 28);
    layout->addWidget(single);
    layout->activate();
    single->layout()->activate();
    EXPECT_EQ(single->segments().first()->width(), single->width());
}

TEST_F(KitControls, ALabeledSectionWrapsItsContentAtThePanelsWidthNotTheRowsWidth)
{
    // A window much wider than the panel may be: the height must be reckoned for the panel.
    window->resize(1100, 320);
    auto* text
        = new SheetLabel(QStringLiteral("word ").repeated(120), DesignTokens::bodyFont, DesignTokens::textPrimary);
    text->setWordWrap(true);
    auto* section = new SheetLabeledSection("Action", 320, DesignTokens::captionFont, text);
    layout->addWidget(section);
    show();
    EXPECT_EQ(section->panel()->width(), 320);
    EXPECT_GE(section->heightForWidth(section->width()), text->heightForWidth(320 - 32) + 32);
}

TEST_F(KitControls, LabeledSectionsHintsAndTheAddButton)
{
    auto* section = new SheetLabeledSection("Sharing and access to the project", 400, DesignTokens::captionMediumFont,
        new SheetLabel("Content", DesignTokens::bodyFont, DesignTokens::textPrimary));
    auto* add = new SheetDashedAddButton("Add automation", DesignTokens::bodyMediumFont);
    layout->addWidget(section);
    layout->addWidget(add);
    show();
    EXPECT_EQ(section->label()->text(), "SHARING AND ACCESS TO THE PROJECT");
    EXPECT_EQ(section->label()->width(), 92);
    EXPECT_LE(section->panel()->width(), 400);
    EXPECT_GE(add->height(), 76);
    EXPECT_EQ(add->toolTip(), "Add automation");

    QSignalSpy clicks(add, &QAbstractButton::clicked);
    EXPECT_FALSE(add->isHovered());
    hover(add);
    EXPECT_TRUE(add->isHovered());
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);

    struct Case {
        SheetInlineHint::Tone tone;
        const char* symbol;
        ColorToken color;
    };
    for (const auto& c : { Case { SheetInlineHint::Tone::info, "info.circle", DesignTokens::textSecondary },
             Case { SheetInlineHint::Tone::warning, "exclamationmark.triangle", DesignTokens::coral },
             Case { SheetInlineHint::Tone::success, "checkmark.circle.fill", DesignTokens::green } }) {
        SheetInlineHint hint("Hint", c.tone);
        EXPECT_EQ(SheetInlineHint::symbolName(c.tone), c.symbol);
        EXPECT_EQ(hint.textLabel()->color(), c.color);
    }
    EXPECT_TRUE(SheetInlineHint::color(SheetInlineHint::Tone::warning).isFixed());
}

TEST_F(KitControls, ChipsPickTheirLookAndKeepToOneLine)
{
    using Tone = SheetChip::Tone;
    struct Case {
        Tone tone;
        bool active;
        bool hovered;
        ColorToken fill;
        bool outlined;
    };
    for (const auto& c : { Case { Tone::neutral, true, true, DesignTokens::peach, false },
             Case { Tone::neutral, false, true, DesignTokens::hoverFill, false },
             Case { Tone::neutral, false, false, DesignTokens::secondaryBackground, false },
             Case { Tone::linkedRecord, true, true, DesignTokens::blueSoft, true } }) {
        const auto look = SheetChip::look(c.tone, c.active, c.hovered);
        EXPECT_EQ(look.fill, c.fill);
        EXPECT_EQ(look.outline.has_value(), c.outlined);
    }

    auto* bare = new SheetChip("Acme", std::nullopt, std::nullopt, Tone::neutral);
    auto* full = new SheetChip("Acme", QString("link"), QString("xmark"), Tone::linkedRecord);
    auto* badge = new SheetBadge(QString("12 unscheduled records"), SheetBadge::Tone::warning, DesignTokens::hoverFill);
    for (QWidget* w : { static_cast<QWidget*>(bare), static_cast<QWidget*>(full), static_cast<QWidget*>(badge) })
        layout->addWidget(w, 0, Qt::AlignLeft);
    show();
    EXPECT_EQ(bare->height(), 28);
    EXPECT_EQ(bare->titleRect().left(), 8);
    EXPECT_NEAR(bare->width() - bare->fontMetrics().horizontalAdvance("Acme"), 16, 1);
    EXPECT_GT(full->titleRect().left(), 8 + 4);
    EXPECT_EQ(badge->height(), 22);
    EXPECT_GE(badge->width(), badge->fontMetrics().horizontalAdvance("12 unscheduled records") + 16);
    EXPECT_EQ(SheetBadge::textColor(SheetBadge::Tone::warning), DesignTokens::coral);

    const QString longTitle = QString("A very long record title ").repeated(8);
    SheetChip narrow(longTitle, std::nullopt, QString("chevron.down"), Tone::neutral);
    narrow.resize(160, 28);
    EXPECT_EQ(narrow.height(), 28) << "a long title never wraps";
    EXPECT_LT(narrow.titleRect().width(), narrow.fontMetrics().horizontalAdvance(longTitle));
    EXPECT_LE(narrow.titleRect().right(), 160 - 8 - 4);
}
