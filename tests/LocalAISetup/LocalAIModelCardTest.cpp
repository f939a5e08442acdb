// The model card's rules for every case the installer and the catalogue give, and the card's
// widgets for them: badge, ratings, progress, detail line, summary and the actions row.

#include "LocalAISetup/LocalAIModelCard.h"
#include "LocalAISetup/LocalAIModelCardActions.h"
#include "LocalAISetup/LocalAIModelCardRules.h"
#include "LocalAISetup/LocalAIRatingView.h"

#include "AI/LocalModelManifest.h"
#include "DesignSystem/DesignTokens.h"
#include "DesignSystem/Rows/SheetElidedLabel.h"
#include "DesignSystem/SheetButton.h"
#include "LocalAISetup/LocalAIPill.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

namespace zavovoz::testing {
namespace {

using Case = ModelInstallState::Case;
using Control = LocalAIModelCardControl;

// Inputs for the default catalogue entry, able to run and not yet installed. The tests change only
// the fields their case is about and leave the others as set here or by default. The expected
// names, sizes and ratings further down are those of this catalogue entry.
LocalAIModelCardInputs gemma()
{
    LocalAIModelCardInputs card;
    card.manifest = LocalModelManifest::defaultEntry();
    card.isCompatible = true;
    card.canRun = true;
    card.activeDetail = QStringLiteral("Gemma 4 E2B Local is active. It will load when you run Local AI.");
    return card;
}

// Inputs for the system's own model, which needs no download. An empty availability means that
// none was given, which is a case of its own in the rules.
LocalAIModelCardInputs systemModel(std::optional<AppleIntelligenceAvailability> availability)
{
    LocalAIModelCardInputs card;
    // The tests count on the system entry being the first one in the catalogue.
    card.manifest = LocalModelManifest::catalog().at(0);
    card.isCompatible = true;
    card.canRun = true;
    card.availability = availability;
    return card;
}

// Makes an install state from its case alone, so a table row can name just the case. Downloading
// and failed carry data and have their own factories; the other cases need nothing more.
ModelInstallState inState(Case stateCase)
{
    // The numbers agree with each other: 1,500,000 of 12,000,000 bytes is 0.125.
    if (stateCase == Case::downloading)
        return ModelInstallState::downloading(0.125, 1'500'000, 12'000'000);
    // This message reappears word for word as the detail line of a failed download.
    if (stateCase == Case::failed)
        return ModelInstallState::failed(QStringLiteral("The model could not be downloaded (HTTP status 404)."));
    return ModelInstallState::of(stateCase);
}

// Sets out which badge and buttons a card shows for each combination of install state, activity
// and presence on disk, and whether it shows its ratings.
TEST(LocalAIModelCardRulesTest, TheBadgeTheRatingsAndTheControlsFollowTheInstall)
{
    struct Row {
        const char* name;
        // Whether this card's entry is the one being installed. The install state alone does not
        // say so: in the rows named "another entry", the card ignores a download or failure and
        // looks idle.
        bool target;
        Case state;
        bool active;
        bool installed;
        const char* badge;
        bool ratings;
        // Compared as a list, so the order of the controls counts as well as which ones there are.
        QList<Control> controls;
    };
    // While the entry itself installs, Cancel is the only control, even when it is the active one.
    // The options menu comes only with an installed entry, so an active entry that is not
    // installed has just its badge.
    const Row rows[] = {
        { "idle, not installed", false, Case::notInstalled, false, false, "Fast & light", true, { Control::install } },
        { "downloading", true, Case::downloading, false, false, "Downloading", false, { Control::cancel } },
        { "checking the system", true, Case::checkingSystem, false, false, "Preparing", false, { Control::cancel } },
        { "checking the disk", true, Case::checkingDiskSpace, false, false, "Preparing", false, { Control::cancel } },
        { "validating", true, Case::validating, false, false, "Validating", false, { Control::cancel } },
        { "active while installing", true, Case::downloading, true, false, "Downloading", false, { Control::cancel } },
        { "failed", true, Case::failed, false, false, "Download failed", false, { Control::tryAgain } },
        { "another entry failed", false, Case::failed, false, false, "Fast & light", true, { Control::install } },
        { "another entry installs", false, Case::downloading, false, false, "Fast & light", true,
            { Control::install } },
        { "installed", true, Case::installed, false, true, "Fast & light", true,
            { Control::use, Control::optionsMenu } },
        { "active and installed", true, Case::installed, true, true, "Fast & light", true,
            { Control::activeBadge, Control::optionsMenu } },
        { "active, not installed", false, Case::notInstalled, true, false, "Fast & light", true,
            { Control::activeBadge } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from fresh inputs, so nothing set for one row reaches the next.
        LocalAIModelCardInputs card = gemma();
        card.isInstallTarget = row.target;
        card.installState = inState(row.state);
        card.isActive = row.active;
        card.isInstalled = row.installed;
        EXPECT_EQ(LocalAIModelCardRules::badge(card).text, QString::fromUtf8(row.badge));
        EXPECT_EQ(LocalAIModelCardRules::showsRatings(card), row.ratings);
        EXPECT_EQ(LocalAIModelCardRules::controls(card), row.controls);
    }

    // Being recommended replaces the entry's own badge text, "Fast & light", and gives the badge a
    // yellow fill.
    LocalAIModelCardInputs recommended = gemma();
    recommended.isRecommended = true;
    EXPECT_EQ(LocalAIModelCardRules::badge(recommended).text, QStringLiteral("Recommended for this computer"));
    EXPECT_EQ(LocalAIModelCardRules::badge(recommended).fill, DesignTokens::brandYellow.withOpacity(0.3));
    // The active card's own fill is the subtle surface, so its badge takes the darker one.
    LocalAIModelCardInputs active = gemma();
    // Checked first without the active flag, so that the next check shows it is the flag that
    // changes the fill.
    EXPECT_EQ(LocalAIModelCardRules::badge(active).fill, DesignTokens::secondaryBackground);
    active.isActive = true;
    EXPECT_EQ(LocalAIModelCardRules::badge(active).fill, DesignTokens::hoverFill);
}

// Covers entries that lack something: a system model that is not available, an entry that does not
// fit the computer, and an installed entry that cannot run. Each keeps only the controls that
// still make sense for it.
TEST(LocalAIModelCardRulesTest, SystemIncompatibleAndRuntimeLessEntriesOfferWhatTheyCan)
{
    // The system entry offers Use only when its model is available; active, it has no menu.
    EXPECT_EQ(LocalAIModelCardRules::controls(systemModel(AppleIntelligenceAvailability::available)),
        QList<Control> { Control::use });
    // With the model unavailable no control is left at all, since the system entry has no install
    // to offer in place of Use.
    EXPECT_TRUE(LocalAIModelCardRules::controls(systemModel(AppleIntelligenceAvailability::unsupportedSDK)).isEmpty());
    LocalAIModelCardInputs activeSystem = systemModel(AppleIntelligenceAvailability::available);
    activeSystem.isActive = true;
    EXPECT_EQ(LocalAIModelCardRules::controls(activeSystem), QList<Control> { Control::activeBadge });
    // Its checks and validation are still the install target's, so Cancel shows.
    LocalAIModelCardInputs checking = systemModel(AppleIntelligenceAvailability::available);
    checking.isInstallTarget = true;
    checking.installState = ModelInstallState::validating();
    EXPECT_EQ(LocalAIModelCardRules::controls(checking), QList<Control> { Control::cancel });
    // A failed state of the system entry is no failed download.
    LocalAIModelCardInputs failedSystem = systemModel(AppleIntelligenceAvailability::unsupportedSDK);
    failedSystem.isInstallTarget = true;
    failedSystem.installState = ModelInstallState::failed(QStringLiteral("x"));
    EXPECT_FALSE(LocalAIModelCardRules::isFailedDownload(failedSystem));
    // The badge stays the entry's own instead of reading "Download failed", as the same state
    // would for a downloadable entry.
    EXPECT_EQ(LocalAIModelCardRules::badge(failedSystem).text, QStringLiteral("Built-in"));

    // The entry is still marked as able to run, so it is the incompatibility alone that takes the
    // controls away and dims the card.
    LocalAIModelCardInputs incompatible = gemma();
    incompatible.isCompatible = false;
    incompatible.incompatibilityReason = QStringLiteral("Requires Linux on x86_64 or aarch64.");
    EXPECT_TRUE(LocalAIModelCardRules::controls(incompatible).isEmpty());
    EXPECT_EQ(LocalAIModelCardRules::usableOpacity(incompatible), 0.55);
    // An installed entry that cannot run keeps its menu, so it can still be removed.
    LocalAIModelCardInputs runtimeLess = gemma();
    runtimeLess.isInstalled = true;
    // Use disappears because the entry cannot run, while the menu depends only on its being
    // installed.
    runtimeLess.canRun = false;
    EXPECT_EQ(LocalAIModelCardRules::controls(runtimeLess), QList<Control> { Control::optionsMenu });
}

// Checks the line under the model's name: its text, colour, line limit and kind. Problems show in
// coral, a plain state in the muted colour, and an entry that runs here in green.
TEST(LocalAIModelCardRulesTest, DetailLinesForEveryEntryAndAvailability)
{
    struct Row {
        const char* name;
        LocalAIModelCardInputs card;
        const char* text;
        ColorToken color;
        // The most lines the text may take; longer messages about a problem get two.
        int lines;
        LocalAIModelCardRules::Detail::Kind kind;
    };
    using Kind = LocalAIModelCardRules::Detail::Kind;
    LocalAIModelCardInputs failed = gemma();
    failed.isInstallTarget = true;
    failed.installState = inState(Case::failed);
    LocalAIModelCardInputs incompatible = gemma();
    // The compatible flag stays true here. The reason text alone is enough to bring up the
    // incompatibility line.
    incompatible.incompatibilityReason = QStringLiteral("Requires Linux on x86_64 or aarch64.");
    LocalAIModelCardInputs cannotInstall = gemma();
    // Not able to run and not installed, with no reason against it: the line then says the entry
    // can be installed.
    cannotInstall.canRun = false;
    LocalAIModelCardInputs llama = gemma();
    // Another runtime on an installed entry that cannot run. The message then names the missing
    // runtime instead of saying that the entry can be installed.
    llama.manifest.runtime = LocalAIRuntime::mlxServer;
    llama.isInstalled = true;
    llama.canRun = false;
    // The rows for the system entry differ only in availability. With none given the line is just
    // "No download required"; available adds where the model comes from, and the last two turn
    // into coral warnings.
    const Row rows[] = {
        { "system, none given", systemModel(std::nullopt), "No download required", DesignTokens::textTertiary, 1,
            Kind::text },
        { "system available", systemModel(AppleIntelligenceAvailability::available),
            "No download · Uses macOS Apple Intelligence", DesignTokens::textTertiary, 1, Kind::text },
        { "system checking", systemModel(AppleIntelligenceAvailability::checking),
            "Checking Apple Intelligence availability...", DesignTokens::textTertiary, 1, Kind::text },
        { "system not in this build", systemModel(AppleIntelligenceAvailability::unsupportedSDK),
            "Apple Intelligence is not available in this build.", DesignTokens::coral, 2, Kind::text },
        { "system unknown", systemModel(AppleIntelligenceAvailability::unknown),
            "Apple Intelligence status is unknown.", DesignTokens::coral, 2, Kind::text },
        { "failed download", failed, "The model could not be downloaded (HTTP status 404).", DesignTokens::coral, 2,
            Kind::text },
        { "incompatible", incompatible, "Requires Linux on x86_64 or aarch64.", DesignTokens::coral, 1, Kind::reason },
        { "runtime missing", llama,
            "Gemma 4 E2B Local needs the MLX runtime, which is not included in this build yet. Use Gemma 4 E2B Local "
            "for now.",
            DesignTokens::coral, 2, Kind::text },
        { "runs here", gemma(), "Runs on this computer", DesignTokens::green, 1, Kind::compatibility },
        { "runtime absent", cannotInstall, "Can install on this computer", DesignTokens::textTertiary, 1,
            Kind::compatibility },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LocalAIModelCardRules::Detail detail = LocalAIModelCardRules::detail(row.card);
        EXPECT_EQ(detail.text, QString::fromUtf8(row.text));
        EXPECT_EQ(detail.color, row.color);
        EXPECT_EQ(detail.maximumLines, row.lines);
        EXPECT_EQ(detail.kind, row.kind);
    }
    // The size stands apart from the text and ends in a dot, because the compatibility text
    // follows it on the same line.
    EXPECT_EQ(LocalAIModelCardRules::detail(gemma()).sizeText, QStringLiteral("2.6 GB download ·"));
    // Differs from the missing runtime case above only in the runtime, which is the default one
    // here. Being installed changes the size wording from "download" to "on disk".
    LocalAIModelCardInputs onDisk = cannotInstall;
    onDisk.isInstalled = true;
    EXPECT_EQ(LocalAIModelCardRules::detail(onDisk).sizeText, QStringLiteral("2.6 GB on disk ·"));
    EXPECT_EQ(LocalAIModelCardRules::detail(onDisk).symbol, QStringLiteral("arrow.down.circle"));
    // With no availability given the card is not dimmed; a known state that prevents use dims it
    // to 0.55.
    EXPECT_EQ(LocalAIModelCardRules::usableOpacity(systemModel(std::nullopt)), 1.0);
    EXPECT_EQ(LocalAIModelCardRules::usableOpacity(systemModel(AppleIntelligenceAvailability::notEnabled)), 0.55);
}

// Checks the numbers shown during a download, including progress values that are not valid
// fractions.
TEST(LocalAIModelCardRulesTest, ProgressTextsRoundHalvesAwayFromZeroAndCountBytesIn1000s)
{
    // 0.125 is 12.5 percent and rounds up to 13, and 99.5 becomes 100, while 0.4 drops to 0. A
    // value that is not a number reads as 0%, and 7.0 is held at 100%.
    const std::pair<double, const char*> percents[] = { { 0.125, "13%" }, { 0.995, "100%" }, { 0.004, "0%" },
        { 0.5, "50%" }, { std::nan(""), "0%" }, { 7.0, "100%" } };
    for (const auto& [progress, text] : percents)
        EXPECT_EQ(LocalAIModelCardRules::percentText(progress), QString::fromLatin1(text)) << progress;
    // Without a total only the received amount is shown, with no "of" part.
    EXPECT_EQ(LocalAIModelCardRules::byteText(1'500'000, std::nullopt), QStringLiteral("1.5 MB"));
    // Units step by 1000: 2,588,147,712 bytes is 2.588 GB and shows as 2.6. Steps of 1024 would
    // give 2.4.
    EXPECT_EQ(LocalAIModelCardRules::byteText(1'500'000, 2'588'147'712), QStringLiteral("1.5 MB of 2.6 GB"));
}

// Checks the spoken summary, the install title, the tooltips and the options menu, which all build
// their text from the same card inputs.
TEST(LocalAIModelCardRulesTest, SummaryTitlesTooltipsAndMenuItems)
{
    LocalAIModelCardInputs card = gemma();
    card.isRecommended = true;
    // The parts come in a fixed order: name, install state, recommendation, then the two ratings.
    EXPECT_EQ(LocalAIModelCardRules::accessibilitySummary(card),
        QStringLiteral(
            "Gemma 4 E2B Local, not installed, recommended for this computer, Intelligence 3 of 5, Speed 5 of 5"));
    card.isInstallTarget = true;
    // The summary says "downloading" for a system check too, although the badge for the same state
    // reads "Preparing".
    card.installState = ModelInstallState::checkingSystem();
    EXPECT_EQ(LocalAIModelCardRules::accessibilitySummary(card),
        QStringLiteral(
            "Gemma 4 E2B Local, downloading, recommended for this computer, Intelligence 3 of 5, Speed 5 of 5"));
    // The system entry has nothing to install, so its summary goes from the name straight to the
    // ratings.
    EXPECT_EQ(LocalAIModelCardRules::accessibilitySummary(systemModel(std::nullopt)),
        QStringLiteral("Apple Intelligence, Intelligence 3 of 5, Speed 4 of 5"));

    EXPECT_EQ(LocalAIModelCardRules::installTitle(gemma()), QStringLiteral("Install · 2.6 GB"));
    LocalAIModelCardInputs sizeless = gemma();
    // A size of 0 counts as unknown: the install title and the remove item leave the size out
    // instead of showing 0 GB.
    sizeless.manifest.estimatedSizeGB = 0;
    EXPECT_EQ(LocalAIModelCardRules::installTitle(sizeless), QStringLiteral("Install"));
    EXPECT_EQ(LocalAIModelCardRules::tooltip(gemma(), Control::cancel),
        QStringLiteral("Stop downloading Gemma 4 E2B Local."));
    EXPECT_EQ(LocalAIModelCardRules::tooltip(gemma(), Control::tryAgain),
        QStringLiteral("Retry the Gemma 4 E2B Local download."));
    EXPECT_EQ(LocalAIModelCardRules::tooltip(gemma(), Control::use),
        QStringLiteral("Make Gemma 4 E2B Local the active model."));
    EXPECT_EQ(LocalAIModelCardRules::tooltip(gemma(), Control::install),
        QStringLiteral("Download and install Gemma 4 E2B Local."));

    LocalAIModelCardInputs resident = gemma();
    // The size is asserted before the item is read, because reading past the end of the list would
    // stop the whole test program.
    ASSERT_EQ(LocalAIModelCardRules::menuItems(resident).size(), 1);
    EXPECT_EQ(LocalAIModelCardRules::menuItems(resident).at(0).title, QStringLiteral("Remove Download (2.6 GB)"));
    // A model loaded in memory gets a second item, placed first, so Remove moves from index 0 to
    // index 1.
    resident.isResident = true;
    ASSERT_EQ(LocalAIModelCardRules::menuItems(resident).size(), 2);
    EXPECT_EQ(LocalAIModelCardRules::menuItems(resident).at(0).title, QStringLiteral("Unload from Memory"));
    EXPECT_EQ(LocalAIModelCardRules::menuItems(sizeless).at(0).title, QStringLiteral("Remove Download"));
}

// The widgets: what a click on each control calls, once, and what is disabled while another
// entry installs.
TEST(LocalAIModelCardTest, EachControlCallsItsActionOnceAndWaitsDuringAnInstall)
{
    // Declared before the cards because their callbacks write to it by reference; it has to
    // outlive them.
    QStringList calls;
    // Makes a callback that adds its name to the list, so the list shows which actions ran, how
    // often and in what order.
    auto record = [&calls](const char* name) { return [&calls, name] { calls.append(QString::fromLatin1(name)); }; };
    LocalAIModelCardInputs inputs = gemma();
    inputs.isInstalled = true;
    // In memory as well as installed, so the menu holds both items, Unload and Remove.
    inputs.isResident = true;
    inputs.onInstall = record("install");
    inputs.onUse = record("use");
    inputs.onCancel = record("cancel");
    inputs.onRemove = record("remove");
    inputs.onUnload = record("unload");

    LocalAIModelCard installed(inputs);
    installed.show();
    // The cast gives null if the control is missing or of another class, and the assertion then
    // ends the test before the click.
    auto* use = qobject_cast<SheetButton*>(installed.actions()->control(Control::use));
    ASSERT_NE(use, nullptr);
    QTest::mouseClick(use, Qt::LeftButton);
    QMenu* menu = installed.actions()->optionsMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    // The menu actions are triggered directly, so no menu has to open on screen.
    menu->actions().at(0)->trigger();
    menu->actions().at(1)->trigger();
    // Comparing the full list proves that each action ran once and that neither install nor cancel
    // was called.
    EXPECT_EQ(calls, (QStringList { "use", "unload", "remove" }));
    EXPECT_EQ(
        installed.findChild<LocalAIPill*>(QStringLiteral("model-card-badge"))->text(), QStringLiteral("Fast & light"));
    const QList<LocalAIRatingView*> ratings = installed.findChildren<LocalAIRatingView*>();
    // Two rating views, intelligence first and speed second, so index 1 is the speed.
    ASSERT_EQ(ratings.size(), 2);
    EXPECT_EQ(ratings.at(1)->accessibleName(), QStringLiteral("Speed 5 of 5"));
    EXPECT_EQ(ratings.at(1)->filledDots(), 5);
    EXPECT_EQ(installed.findChild<SheetElidedLabel*>(QStringLiteral("model-card-size"))->text(),
        QStringLiteral("2.6 GB on disk ·"));

    // Another entry installs: Install shows, disabled, and a click calls nothing.
    calls.clear();
    // Copied from the first card with its callbacks, so a click that got through would show up in
    // the list.
    LocalAIModelCardInputs waiting = inputs;
    waiting.isInstalled = false;
    // The card is not marked as the install target, so this download belongs to another entry.
    waiting.installState = ModelInstallState::downloading(0.5, 10, 20);
    LocalAIModelCard other(waiting);
    other.show();
    auto* install = qobject_cast<SheetButton*>(other.actions()->control(Control::install));
    ASSERT_NE(install, nullptr);
    EXPECT_FALSE(install->isEnabled());
    // Without a recommendation the Install button is only outlined; the last card in this test
    // shows the primary look.
    EXPECT_EQ(install->variant(), SheetButtonVariant::outline);
    QTest::mouseClick(install, Qt::LeftButton);
    EXPECT_TRUE(calls.isEmpty());

    // The install target shows its progress and Cancel; the byte text has no total when none is known.
    waiting.isInstallTarget = true;
    // The total is left empty this time, so the byte label can show only what has arrived.
    waiting.installState = ModelInstallState::downloading(0.125, 1'500'000, std::nullopt);
    LocalAIModelCard target(waiting);
    target.show();
    EXPECT_EQ(target.findChild<SheetElidedLabel*>(QStringLiteral("model-card-percent"))->text(), QStringLiteral("13%"));
    EXPECT_EQ(
        target.findChild<SheetElidedLabel*>(QStringLiteral("model-card-bytes"))->text(), QStringLiteral("1.5 MB"));
    // The ratings give way to the progress display while the entry installs.
    EXPECT_EQ(target.findChild<LocalAIRatingView*>(), nullptr);
    QTest::mouseClick(target.actions()->control(Control::cancel), Qt::LeftButton);
    // The list was cleared before the disabled Install click, so this single entry also confirms
    // that the click added nothing.
    EXPECT_EQ(calls, QStringList { "cancel" });
    // Further progress is shown in place; another state is not the same card.
    LocalAIModelCardInputs further = waiting;
    // Only the numbers change, and the total is now known: half of 12,000,000 bytes. That does not
    // make it a different card.
    further.installState = ModelInstallState::downloading(0.5, 6'000'000, 12'000'000);
    // Asserted before the update, because changing the labels in place only fits a card that
    // otherwise shows the same thing.
    ASSERT_TRUE(target.showsSameAs(further));
    // The labels of the existing card change, so the same widgets are read again below and must
    // show 50% and the new byte text.
    target.updateProgress(further.installState);
    EXPECT_EQ(target.findChild<SheetElidedLabel*>(QStringLiteral("model-card-percent"))->text(), QStringLiteral("50%"));
    EXPECT_EQ(target.findChild<SheetElidedLabel*>(QStringLiteral("model-card-bytes"))->text(),
        QStringLiteral("6.0 MB of 12.0 MB"));
    // Moving from downloading to validating changes the badge as well as the numbers, so updating
    // the progress is not enough.
    further.installState = ModelInstallState::validating();
    EXPECT_FALSE(target.showsSameAs(further));

    LocalAIModelCardInputs recommended = gemma();
    recommended.isRecommended = true;
    // This card is not shown, since its button already has its variant once the card has been
    // made.
    LocalAIModelCard primary(recommended);
    EXPECT_EQ(qobject_cast<SheetButton*>(primary.actions()->control(Control::install))->variant(),
        SheetButtonVariant::primary);
}

} // namespace
} // namespace zavovoz::testing
