// The sheet's footer rules: the status line, the primary button and when Unload and Cancel
// show, for the states of the selected entry, its residency and the system model.

#include "LocalAISetup/LocalAISetupRules.h"

#include "DesignSystem/DesignTokens.h"

#include <gtest/gtest.h>

namespace zavovoz::testing {
namespace {

using Line = LocalAISetupRules::StatusLine;
using Action = LocalAISetupRules::PrimaryAction;
// Both ids must be in the catalogue, because the code here dereferences what lookup returns
// without a check. rulesE2B doubles as the default active entry in the two helpers, so a test
// picks active or not active by the id it passes.
const QString rulesE2B = QStringLiteral("gemma-4-e2b-it-litert-lm");
const QString rulesE4B = QStringLiteral("gemma-4-e4b-it-litert-lm");

// Facts for a Gemma entry on a computer that can run it. The active id is E2B whatever id is
// given, so passing E4B yields an entry that is installed yet not active. The installed flag sets
// both selectedInstalled and selectedCanRun and is not derived from state, so a caller has to pass
// a pair that agrees: true with ModelInstallState::installed(), false with the other states.
// loadState keeps its default, which the rows treat as a model that is not in memory.
LocalAISetupFacts downloaded(const QString& id, ModelInstallState state, bool installed)
{
    LocalAISetupFacts facts;
    facts.selected = *LocalModelManifest::lookup(id);
    facts.state = state;
    facts.activeID = rulesE2B;
    facts.selectedCompatible = true;
    facts.selectedInstalled = installed;
    facts.selectedCanRun = installed;
    return facts;
}

// Facts for the first catalogue entry, the system model. Availability alone decides whether it can
// run, and the install state follows from that: notEnabled, for example, gives selectedCanRun
// false and notInstalled(). With active false the active id is E2B, so the entry is selected
// without being the active one.
LocalAISetupFacts systemModel(AppleIntelligenceAvailability availability, bool active)
{
    LocalAISetupFacts facts;
    facts.selected = LocalModelManifest::catalog().at(0);
    facts.selectedAvailability = availability;
    facts.selectedCanRun = availability == AppleIntelligenceAvailability::available;
    // Reads selectedCanRun, so it has to come after the line that sets it.
    facts.state = facts.selectedCanRun ? ModelInstallState::installed() : ModelInstallState::notInstalled();
    facts.activeID = active ? facts.selected.id : rulesE2B;
    facts.selectedCompatible = true;
    return facts;
}

TEST(LocalAISetupRulesTest, StatusLinePrimaryButtonAndFooterForEachState)
{
    // The facts are the input and the fields after them are the answers expected from the rules.
    // An empty status or symbol means that the line must have none.
    struct Row {
        const char* name;
        LocalAISetupFacts facts;
        Line::Kind kind;
        const char* status;
        ColorToken color;
        const char* symbol;
        const char* title;
        bool enabled;
        const char* help;
        Action action;
        bool unload;
        bool cancel;
    };
    // These variants are copies with one fact changed, so a different answer can be put down to
    // that fact. busy, loadFailed and unloading start from loaded and differ from it in loadState
    // alone.
    LocalAISetupFacts incompatible = downloaded(rulesE2B, ModelInstallState::notInstalled(), false);
    incompatible.selectedCompatible = false;
    LocalAISetupFacts loaded = downloaded(rulesE2B, ModelInstallState::installed(), true);
    loaded.loadState = LocalAIModelLoadState::loaded(rulesE2B);
    LocalAISetupFacts busy = loaded;
    busy.loadState = LocalAIModelLoadState::busy(rulesE2B);
    LocalAISetupFacts loadFailed = loaded;
    loadFailed.loadState = LocalAIModelLoadState::failed(rulesE2B, QStringLiteral("The model did not load."));
    LocalAISetupFacts unloading = loaded;
    // An unload without an id cannot be matched to the selected entry, so its row expects the same
    // answers as the active model that is not loaded.
    unloading.loadState = LocalAIModelLoadState::unloading(std::nullopt);
    // The loaded model is another entry than the selected one: no Unload.
    LocalAISetupFacts otherLoaded = downloaded(rulesE4B, ModelInstallState::installed(), true);
    // E2B is the active model as well as the loaded one here, and the selected E4B still gets the
    // answers of an installed, inactive entry.
    otherLoaded.loadState = LocalAIModelLoadState::loaded(rulesE2B);
    // The action and the enabled flag are separate answers: an incompatible or installing entry
    // still answers install while its button is disabled, so a caller has to ask for both. Cancel
    // goes with the two stages of a running install, checking and downloading, and Unload with
    // loaded and busy. The failed rows show the message that their state carries.
    const Row rows[] = {
        { "not installed", downloaded(rulesE2B, ModelInstallState::notInstalled(), false), Line::Kind::text,
            "Install Local AI", DesignTokens::textTertiary, "", "Install Selected Model", true,
            "Download and install Gemma 4 E2B Local.", Action::install, false, false },
        { "incompatible", incompatible, Line::Kind::text,
            "This model requires Linux on x86_64 or aarch64 with at least 8 GB of memory.", DesignTokens::coral, "",
            "Install Selected Model", false, "This model is not supported on this computer.", Action::install, false,
            false },
        { "checking the system", downloaded(rulesE2B, ModelInstallState::checkingSystem(), false), Line::Kind::text,
            "Checking this computer...", DesignTokens::textTertiary, "", "Installing...", false,
            "Download and install Gemma 4 E2B Local.", Action::install, false, true },
        { "downloading", downloaded(rulesE2B, ModelInstallState::downloading(0.4, 4, 10), false), Line::Kind::none, "",
            ColorToken {}, "", "Installing...", false, "Download and install Gemma 4 E2B Local.", Action::install,
            false, true },
        { "failed", downloaded(rulesE2B, ModelInstallState::failed(QStringLiteral("Broken.")), false),
            Line::Kind::warning, "Broken.", DesignTokens::coral, "exclamationmark.triangle.fill", "Try Again", true,
            "Download and install Gemma 4 E2B Local.", Action::install, false, false },
        { "installed, not active", downloaded(rulesE4B, ModelInstallState::installed(), true), Line::Kind::text,
            "Gemma 4 E4B Local is installed. Use it to make it active.", DesignTokens::textTertiary, "", "Use Model",
            true, "Activate and use Gemma 4 E4B Local.", Action::activateAndDismiss, false, false },
        { "active, not loaded", downloaded(rulesE2B, ModelInstallState::installed(), true), Line::Kind::activeRow,
            "Gemma 4 E2B Local is active. It will load when you run Local AI.", DesignTokens::textTertiary,
            "checkmark.circle.fill", "Done", true, "Activate and use Gemma 4 E2B Local.", Action::activateAndDismiss,
            false, false },
        { "loaded", loaded, Line::Kind::activeRow, "Gemma 4 E2B Local is loaded in memory.", DesignTokens::green,
            "checkmark.circle.fill", "Done", true, "Activate and use Gemma 4 E2B Local.", Action::activateAndDismiss,
            true, false },
        { "busy", busy, Line::Kind::activeRow, "Gemma 4 E2B Local is loaded and running.", DesignTokens::blue,
            "hourglass", "Done", true, "Activate and use Gemma 4 E2B Local.", Action::activateAndDismiss, true, false },
        { "load failed", loadFailed, Line::Kind::activeRow, "The model did not load.", DesignTokens::coral,
            "exclamationmark.triangle.fill", "Done", true, "Activate and use Gemma 4 E2B Local.",
            Action::activateAndDismiss, false, false },
        { "unloading, no id", unloading, Line::Kind::activeRow,
            "Gemma 4 E2B Local is active. It will load when you run Local AI.", DesignTokens::textTertiary,
            "checkmark.circle.fill", "Done", true, "Activate and use Gemma 4 E2B Local.", Action::activateAndDismiss,
            false, false },
        { "another entry loaded", otherLoaded, Line::Kind::text,
            "Gemma 4 E4B Local is installed. Use it to make it active.", DesignTokens::textTertiary, "", "Use Model",
            true, "Activate and use Gemma 4 E4B Local.", Action::activateAndDismiss, false, false },
        { "system model, active and available", systemModel(AppleIntelligenceAvailability::available, true),
            Line::Kind::none, "", ColorToken {}, "", "Done", true, "Activate Apple Intelligence and use this model.",
            Action::dismiss, false, false },
        { "system model, not enabled", systemModel(AppleIntelligenceAvailability::notEnabled, false), Line::Kind::text,
            "Enable Apple Intelligence in System Settings.", DesignTokens::coral, "", "Unavailable", false,
            "Enable Apple Intelligence in System Settings.", Action::nothing, false, false },
        { "system model, not in this build", systemModel(AppleIntelligenceAvailability::unsupportedSDK, false),
            Line::Kind::text, "Apple Intelligence is not available in this build.", DesignTokens::coral, "",
            "Unavailable", false, "Apple Intelligence is not available in this build.", Action::nothing, false, false },
    };
    for (const Row& row : rows) {
        // The rows share the expectations below, so this trace is what tells which row failed.
        SCOPED_TRACE(row.name);
        const Line line = LocalAISetupRules::statusLine(row.facts);
        EXPECT_EQ(line.kind, row.kind);
        EXPECT_EQ(line.text, QString::fromUtf8(row.status));
        // A line of kind none has no text to colour, so its colour is left unchecked and the rows
        // hold a blank ColorToken.
        if (row.kind != Line::Kind::none) {
            EXPECT_EQ(line.color, row.color);
        }
        EXPECT_EQ(line.symbol, QString::fromUtf8(row.symbol));
        EXPECT_EQ(LocalAISetupRules::primaryButtonTitle(row.facts), QString::fromUtf8(row.title));
        EXPECT_EQ(LocalAISetupRules::isPrimaryActionEnabled(row.facts), row.enabled);
        EXPECT_EQ(LocalAISetupRules::primaryButtonHelp(row.facts), QString::fromUtf8(row.help));
        EXPECT_EQ(LocalAISetupRules::primaryAction(row.facts), row.action);
        EXPECT_EQ(LocalAISetupRules::showsUnload(row.facts), row.unload);
        EXPECT_EQ(LocalAISetupRules::showsCancel(row.facts), row.cancel);
    }
}

// The monitor's state can name another model than the entry asked about, so activeDetail has to
// compare the ids before it speaks of memory.
TEST(LocalAISetupRulesTest, ActiveDetailNamesTheResidencyOfTheEntryOnly)
{
    const LocalModelManifest entry = *LocalModelManifest::lookup(rulesE2B);
    // The first two states carry the entry's own id and get their own sentences. The third names
    // E4B and the fourth names no model, so for E2B both must read the same as unloaded(). The
    // failure text x must not appear, as nothing ties it to this entry.
    const std::pair<LocalAIModelLoadState, const char*> rows[] = {
        { LocalAIModelLoadState::loading(rulesE2B), "Gemma 4 E2B Local is loading into memory." },
        { LocalAIModelLoadState::unloading(rulesE2B), "Gemma 4 E2B Local is unloading from memory." },
        { LocalAIModelLoadState::loaded(rulesE4B), "Gemma 4 E2B Local is active. It will load when you run Local AI." },
        { LocalAIModelLoadState::failed(std::nullopt, QStringLiteral("x")),
            "Gemma 4 E2B Local is active. It will load when you run Local AI." },
        { LocalAIModelLoadState::unloaded(), "Gemma 4 E2B Local is active. It will load when you run Local AI." },
    };
    for (const auto& [state, text] : rows)
        EXPECT_EQ(LocalAISetupRules::activeDetail(entry, state), QString::fromUtf8(text)) << text;
    EXPECT_EQ(LocalAISetupRules::loadStateColor(entry, LocalAIModelLoadState::loading(rulesE2B)), DesignTokens::blue);
    // Nothing in this build has llama.cpp or MLX, so neither runtime is present.
    LocalModelManifest mlx = entry;
    // A copy with the runtime alone changed, so the two different answers below come from the
    // runtime.
    mlx.runtime = LocalAIRuntime::mlxServer;
    EXPECT_FALSE(LocalAISetupRules::isRuntimePresent(mlx));
    EXPECT_TRUE(LocalAISetupRules::isRuntimePresent(entry));
    // Unlike the table, which sets selectedCompatible by hand, this expectation depends on the
    // computer that runs the test and holds where the entry's requirements are met.
    EXPECT_EQ(LocalAISetupRules::incompatibilityReason(entry), std::nullopt) << "this machine runs the model servers";
}

} // namespace
} // namespace zavovoz::testing
