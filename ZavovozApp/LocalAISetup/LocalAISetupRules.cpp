/*
 * Turns a snapshot of facts into the texts, colours and decisions of the sheet's footer, and
 * answers the questions the cards ask about one entry. The button's title, tooltip and action look
 * at a system-delivered entry first and then at whether a download is installed; they are separate
 * functions and have to be changed together. Questions about memory go through loadStateIs, so a
 * load state that belongs to another model counts as no state for this entry.
 */
#include "LocalAISetup/LocalAISetupRules.h"

#include "AI/LocalAIWorkerClient.h"
#include "AI/ModelInstaller.h"
#include "DesignSystem/DesignTokens.h"

namespace zavovoz {

namespace {

using Kind = LocalAIModelLoadState::Kind;
using Case = ModelInstallState::Case;

// Tests the runtime, whereas isSystemEntry tests the delivery. The status line uses this one and
// the button functions use the other, so an entry that sets only one of the two is treated
// differently in the two places.
bool runsOnSystemModel(const LocalModelManifest& entry) { return entry.runtime == LocalAIRuntime::foundationModels; }

} // namespace

bool LocalAISetupRules::isSystemEntry(const LocalModelManifest& entry)
{
    return entry.delivery == LocalModelDelivery::systemFoundationModel;
}

bool LocalAISetupRules::isCompatible(const LocalModelManifest& entry)
{
    // A system entry passes here on any machine; whether it can really run is told by its
    // availability and canRun.
    return isSystemEntry(entry) || ModelInstaller::isSupportedMachine();
}

std::optional<QString> LocalAISetupRules::incompatibilityReason(const LocalModelManifest& entry)
{
    if (isCompatible(entry))
        return std::nullopt;
    return QStringLiteral("Requires Linux on x86_64 or aarch64.");
}

bool LocalAISetupRules::isRuntimePresent(const LocalModelManifest& entry)
{
    // There is no default label, so a compiler that warns about unhandled enum values points here
    // when a runtime is added. Until it gets a case, a new runtime counts as absent.
    switch (entry.runtime) {
    case LocalAIRuntime::liteRTLM:
    case LocalAIRuntime::mock:
    case LocalAIRuntime::foundationModels:
        return true;
    case LocalAIRuntime::llamaCppServer:
        return LocalAIWorkerClient::isLlamaCppRuntimeAvailable();
    case LocalAIRuntime::mlxServer:
        break;
    }
    return false;
}

bool LocalAISetupRules::loadStateIs(
    const LocalAIModelLoadState& state, LocalAIModelLoadState::Kind kind, const QString& id)
{
    // Both parts must match: a state of loaded for model "a" answers false when asked about "b".
    return state.kind() == kind && state.modelID() == id;
}

bool LocalAISetupRules::isResident(const LocalAIModelLoadState& state, const QString& id)
{
    // A busy model is in memory too, so Unload is offered while it runs. Loading and unloading do
    // not count.
    return loadStateIs(state, Kind::loaded, id) || loadStateIs(state, Kind::busy, id);
}

// Worded for the active entry, but it does not check that. The view fills it in for each card, so
// the caller decides whether it applies.
QString LocalAISetupRules::activeDetail(const LocalModelManifest& entry, const LocalAIModelLoadState& state)
{
    if (loadStateIs(state, Kind::failed, entry.id))
        return state.message();
    if (loadStateIs(state, Kind::loading, entry.id))
        return entry.displayName + QStringLiteral(" is loading into memory.");
    if (loadStateIs(state, Kind::loaded, entry.id))
        return entry.displayName + QStringLiteral(" is loaded in memory.");
    if (loadStateIs(state, Kind::busy, entry.id))
        return entry.displayName + QStringLiteral(" is loaded and running.");
    if (loadStateIs(state, Kind::unloading, entry.id))
        return entry.displayName + QStringLiteral(" is unloading from memory.");
    // Reached when nothing is loaded and also when the load state is about a different model.
    return entry.displayName + QStringLiteral(" is active. It will load when you run Local AI.");
}

ColorToken LocalAISetupRules::loadStateColor(const LocalModelManifest& entry, const LocalAIModelLoadState& state)
{
    if (loadStateIs(state, Kind::loading, entry.id) || loadStateIs(state, Kind::busy, entry.id))
        return DesignTokens::blue;
    if (loadStateIs(state, Kind::loaded, entry.id))
        return DesignTokens::green;
    if (loadStateIs(state, Kind::failed, entry.id))
        return DesignTokens::coral;
    // Unloading shares this quiet colour with the unloaded state.
    return DesignTokens::textTertiary;
}

QString LocalAISetupRules::availabilityText(AppleIntelligenceAvailability availability)
{
    // No message from the availability means there is nothing to complain of, hence the positive
    // sentence.
    return appleIntelligenceUnavailableMessage(availability)
        .value_or(QStringLiteral("Apple Intelligence is available."));
}

LocalAISetupRules::StatusLine LocalAISetupRules::statusLine(const LocalAISetupFacts& facts)
{
    const LocalModelManifest& selected = facts.selected;
    const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");
    // The cases that return here are final. Those that break out go on to the shared part below,
    // which words them by the kind of model.
    switch (facts.state.stateCase) {
    case Case::downloading:
        return {};
    case Case::failed:
        return { StatusLine::Kind::warning, facts.state.message, DesignTokens::coral, warningSymbol };
    case Case::installed: {
        // Asked before anything else about an installed model, so a runtime problem is reported
        // even when the model is active.
        if (const std::optional<QString> message = selected.unsupportedRuntimeMessage())
            return { StatusLine::Kind::warning, *message, DesignTokens::coral, warningSymbol };
        if (runsOnSystemModel(selected)) {
            if (facts.selectedAvailability != AppleIntelligenceAvailability::available)
                return { StatusLine::Kind::text, availabilityText(facts.selectedAvailability), DesignTokens::coral,
                    {} };
            return {};
        }
        // From here on the entry is a download. Only the active one goes on to the residency row,
        // since the load state says nothing useful about a model not in use.
        if (facts.activeID != selected.id) {
            return { StatusLine::Kind::text,
                selected.displayName + QStringLiteral(" is installed. Use it to make it active."),
                DesignTokens::textTertiary, {} };
        }
        // The check mark stays for loaded, and also for unloading and unloaded: the model is
        // active either way.
        QString symbol = QStringLiteral("checkmark.circle.fill");
        if (loadStateIs(facts.loadState, Kind::loading, selected.id)
            || loadStateIs(facts.loadState, Kind::busy, selected.id))
            symbol = QStringLiteral("hourglass");
        else if (loadStateIs(facts.loadState, Kind::failed, selected.id))
            symbol = warningSymbol;
        return { StatusLine::Kind::activeRow, activeDetail(selected, facts.loadState),
            loadStateColor(selected, facts.loadState), symbol };
    }
    case Case::notInstalled:
    case Case::checkingSystem:
    case Case::checkingDiskSpace:
    case Case::validating:
        break;
    }
    // Comes before the compatibility question, because a system-delivered entry is always
    // compatible and would otherwise be offered for installation.
    if (runsOnSystemModel(selected)) {
        const bool available = facts.selectedAvailability == AppleIntelligenceAvailability::available;
        return { StatusLine::Kind::text, availabilityText(facts.selectedAvailability),
            available ? DesignTokens::textSecondary : DesignTokens::coral, {} };
    }
    if (facts.selectedCompatible) {
        // This wording remains for the not installed case; the three checking states replace it.
        QString text = QStringLiteral("Install Local AI");
        if (facts.state.stateCase == Case::checkingSystem)
            text = QStringLiteral("Checking this computer...");
        else if (facts.state.stateCase == Case::checkingDiskSpace)
            text = QStringLiteral("Checking disk space...");
        else if (facts.state.stateCase == Case::validating)
            text = QStringLiteral("Validating model...");
        return { StatusLine::Kind::text, text, DesignTokens::textTertiary, {} };
    }
    return { StatusLine::Kind::text,
        QStringLiteral("This model requires Linux on x86_64 or aarch64 with at least ")
            + QString::number(selected.minimumRAMGB) + QStringLiteral(" GB of memory."),
        DesignTokens::coral, {} };
}

QString LocalAISetupRules::primaryButtonTitle(const LocalAISetupFacts& facts)
{
    const LocalModelManifest& selected = facts.selected;
    // Worked out once for both kinds of entry: the active one has nothing left to do but close the
    // sheet.
    const QString activeTitle = facts.activeID == selected.id ? QStringLiteral("Done") : QStringLiteral("Use Model");
    if (isSystemEntry(selected))
        return facts.selectedCanRun ? activeTitle : QStringLiteral("Unavailable");
    // Comes before the progress check, so an installed entry keeps its title during an install,
    // though the button is disabled then.
    if (facts.selectedInstalled)
        return isRuntimePresent(selected) ? activeTitle : QStringLiteral("Runtime Missing");
    if (facts.state.isInProgress())
        return QStringLiteral("Installing...");
    if (facts.state.stateCase == Case::failed)
        return QStringLiteral("Try Again");
    return QStringLiteral("Install Selected Model");
}

bool LocalAISetupRules::isPrimaryActionEnabled(const LocalAISetupFacts& facts)
{
    // Must stay first: it also blocks activating an installed or system entry while an install
    // runs.
    if (facts.state.isInProgress())
        return false;
    if (isSystemEntry(facts.selected))
        return facts.selectedCanRun;
    if (facts.selectedInstalled)
        return isRuntimePresent(facts.selected);
    return facts.selectedCompatible;
}

QString LocalAISetupRules::primaryButtonHelp(const LocalAISetupFacts& facts)
{
    const LocalModelManifest& selected = facts.selected;
    if (isSystemEntry(selected)) {
        if (facts.selectedAvailability == AppleIntelligenceAvailability::available)
            return QStringLiteral("Activate Apple Intelligence and use this model.");
        return availabilityText(facts.selectedAvailability);
    }
    if (facts.selectedInstalled) {
        // The runtime's own explanation takes the place of the activation sentence, matching the
        // disabled button.
        return selected.unsupportedRuntimeMessage().value_or(
            QStringLiteral("Activate and use ") + selected.displayName + u'.');
    }
    if (facts.selectedCompatible)
        return QStringLiteral("Download and install ") + selected.displayName + u'.';
    return QStringLiteral("This model is not supported on this computer.");
}

// Does not look at compatibility or at a running install. It relies on isPrimaryActionEnabled
// having disabled the button in those cases, so another caller has to ask that first.
LocalAISetupRules::PrimaryAction LocalAISetupRules::primaryAction(const LocalAISetupFacts& facts)
{
    const LocalModelManifest& selected = facts.selected;
    if (isSystemEntry(selected)) {
        if (!facts.selectedCanRun)
            return PrimaryAction::nothing;
        return facts.activeID == selected.id ? PrimaryAction::dismiss : PrimaryAction::activateAndDismiss;
    }
    // Covers a first install and a retry after a failure alike.
    if (!facts.selectedInstalled)
        return PrimaryAction::install;
    // Unlike a system entry, a download that is already active is activated once more before the
    // sheet closes.
    return isRuntimePresent(selected) ? PrimaryAction::activateAndDismiss : PrimaryAction::nothing;
}

} // namespace zavovoz
